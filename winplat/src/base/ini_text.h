// A small INI document for winplat's own files (machine.ini): sections and keys compared without case,
// order and comments kept on rewrite. The Windows profile API has its own reader with Windows' rules.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

class IniText {
 public:
  static IniText parse(std::string_view text);
  std::optional<std::string> get(std::string_view section, std::string_view key) const;
  std::vector<std::pair<std::string, std::string>> section(std::string_view section) const;
  void set(std::string_view section, std::string_view key, std::string_view value);
  std::string serialize() const;

 private:
  struct Line {
    std::string text;     // the line as read, for comments and blanks
    std::string section;  // for section headers
    std::string key, value;
    enum Kind { kOther, kSection, kEntry } kind = kOther;
  };
  std::vector<Line> lines_;
};

}  // namespace winplat
