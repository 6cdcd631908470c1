// An INI file's lines as Windows' profile functions see them: "[section]" headers, "key=value"
// entries (blanks around key and value ignored, a value in matching quotes loses them), ';' comment
// lines and blank lines. Edits touch only the lines they change; everything else is kept as read.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::profile {

class ProfileDocument {
 public:
  static ProfileDocument parse(std::u16string_view text);
  std::u16string serialize() const;

  std::vector<std::u16string> section_names() const;
  bool has_section(std::u16string_view section) const;
  // Key names of the section in file order; empty for a missing section.
  std::vector<std::u16string> key_names(std::u16string_view section) const;
  std::optional<std::u16string> value(std::u16string_view section, std::u16string_view key) const;
  // The section's entries as "key=value" strings.
  std::vector<std::u16string> entries(std::u16string_view section) const;

  void set(std::u16string_view section, std::u16string_view key, std::u16string_view value);
  void erase_key(std::u16string_view section, std::u16string_view key);
  void erase_section(std::u16string_view section);
  // The section's entries become `lines` ("key=value" each); the section is made when missing.
  void replace_section(std::u16string_view section, const std::vector<std::u16string>& lines);

 private:
  struct Line {
    std::u16string text;  // without the line ending
    std::u16string eol;   // "\r\n", "\n", "\r" or "" for a last line without one
  };
  // The lines [begin, end) of a section's body; begin is the header's index + 1.
  struct Range {
    size_t header, begin, end;
  };
  std::optional<Range> find_section(std::u16string_view section) const;
  std::optional<size_t> find_key(const Range& r, std::u16string_view key) const;
  size_t insertion_point(const Range& r) const;
  void append_line(std::u16string text);
  std::u16string eol() const;

  std::vector<Line> lines_;
};

// Blank characters that the profile functions strip: space and tab.
std::u16string_view trim_blanks(std::u16string_view s);

}  // namespace winplat::profile
