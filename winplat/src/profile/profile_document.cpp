#include "profile/profile_document.h"

#include "base/utf16.h"

namespace winplat::profile {
namespace {

bool is_blank(char16_t c) { return c == u' ' || c == u'\t'; }

// "[name]" → name (blanks around it dropped); nullopt for other lines.
std::optional<std::u16string_view> header_name(std::u16string_view line) {
  line = trim_blanks(line);
  if (line.empty() || line[0] != u'[') return std::nullopt;
  line.remove_prefix(1);
  size_t close = line.find(u']');
  return trim_blanks(line.substr(0, close));
}

bool is_entry(std::u16string_view line) {
  line = trim_blanks(line);
  return !line.empty() && line[0] != u';' && line[0] != u'[';
}

std::u16string_view entry_key(std::u16string_view line) { return trim_blanks(line.substr(0, line.find(u'='))); }

std::u16string entry_value(std::u16string_view line) {
  size_t eq = line.find(u'=');
  if (eq == std::u16string_view::npos) return {};
  std::u16string_view v = trim_blanks(line.substr(eq + 1));
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::u16string(v);
}

}  // namespace

std::u16string_view trim_blanks(std::u16string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

ProfileDocument ProfileDocument::parse(std::u16string_view text) {
  ProfileDocument doc;
  size_t i = 0;
  while (i < text.size()) {
    size_t end = text.find_first_of(u"\r\n", i);
    Line line;
    if (end == std::u16string_view::npos) {
      line.text = text.substr(i);
      i = text.size();
    } else {
      line.text = text.substr(i, end - i);
      size_t eol_len = (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ? 2 : 1;
      line.eol = text.substr(end, eol_len);
      i = end + eol_len;
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::u16string ProfileDocument::serialize() const {
  std::u16string out;
  for (const auto& line : lines_) out += line.text + line.eol;
  return out;
}

std::vector<std::u16string> ProfileDocument::section_names() const {
  std::vector<std::u16string> names;
  for (const auto& line : lines_)
    if (auto name = header_name(line.text)) names.emplace_back(*name);
  return names;
}

bool ProfileDocument::has_section(std::u16string_view section) const { return find_section(section).has_value(); }

std::vector<std::u16string> ProfileDocument::key_names(std::u16string_view section) const {
  std::vector<std::u16string> keys;
  if (auto r = find_section(section))
    for (size_t i = r->begin; i < r->end; ++i)
      if (is_entry(lines_[i].text)) keys.emplace_back(entry_key(lines_[i].text));
  return keys;
}

std::optional<std::u16string> ProfileDocument::value(std::u16string_view section, std::u16string_view key) const {
  auto r = find_section(section);
  if (!r) return std::nullopt;
  auto at = find_key(*r, key);
  if (!at) return std::nullopt;
  return entry_value(lines_[*at].text);
}

std::vector<std::u16string> ProfileDocument::entries(std::u16string_view section) const {
  std::vector<std::u16string> out;
  if (auto r = find_section(section))
    for (size_t i = r->begin; i < r->end; ++i)
      if (is_entry(lines_[i].text)) out.emplace_back(trim_blanks(lines_[i].text));
  return out;
}

void ProfileDocument::set(std::u16string_view section, std::u16string_view key, std::u16string_view value) {
  auto r = find_section(section);
  if (!r) {
    append_line(u"[" + std::u16string(section) + u"]");
    append_line(std::u16string(key) + u"=" + std::u16string(value));
    return;
  }
  if (auto at = find_key(*r, key)) {
    // The key keeps the spelling the file has.
    lines_[*at].text = std::u16string(entry_key(lines_[*at].text)) + u"=" + std::u16string(value);
    return;
  }
  size_t pos = insertion_point(*r);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos),
                Line{std::u16string(key) + u"=" + std::u16string(value), eol()});
  if (pos > 0 && lines_[pos - 1].eol.empty()) lines_[pos - 1].eol = eol();
}

void ProfileDocument::erase_key(std::u16string_view section, std::u16string_view key) {
  auto r = find_section(section);
  if (!r) return;
  if (auto at = find_key(*r, key)) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(*at));
}

void ProfileDocument::erase_section(std::u16string_view section) {
  auto r = find_section(section);
  if (!r) return;
  lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(r->header),
               lines_.begin() + static_cast<std::ptrdiff_t>(r->end));
}

void ProfileDocument::replace_section(std::u16string_view section, const std::vector<std::u16string>& lines) {
  auto r = find_section(section);
  if (!r) {
    append_line(u"[" + std::u16string(section) + u"]");
    for (const auto& l : lines) append_line(l);
    return;
  }
  // Entries go; comments and blank lines of the section stay where they were.
  for (size_t i = r->begin; i < r->end;) {
    if (is_entry(lines_[i].text)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
      --r->end;
    } else {
      ++i;
    }
  }
  size_t pos = insertion_point(*r);
  std::vector<Line> fresh;
  for (const auto& l : lines) fresh.push_back(Line{l, eol()});
  if (pos > 0 && lines_[pos - 1].eol.empty()) lines_[pos - 1].eol = eol();
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(pos), fresh.begin(), fresh.end());
}

std::optional<ProfileDocument::Range> ProfileDocument::find_section(std::u16string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto name = header_name(lines_[i].text);
    if (!name || !equal_nocase(*name, trim_blanks(section))) continue;
    size_t end = i + 1;
    while (end < lines_.size() && !header_name(lines_[end].text)) ++end;
    return Range{i, i + 1, end};
  }
  return std::nullopt;
}

std::optional<size_t> ProfileDocument::find_key(const Range& r, std::u16string_view key) const {
  for (size_t i = r.begin; i < r.end; ++i)
    if (is_entry(lines_[i].text) && equal_nocase(entry_key(lines_[i].text), trim_blanks(key))) return i;
  return std::nullopt;
}

// After the section's last non-blank line, so blank lines that separate sections stay below it.
size_t ProfileDocument::insertion_point(const Range& r) const {
  size_t pos = r.end;
  while (pos > r.begin && trim_blanks(lines_[pos - 1].text).empty()) --pos;
  return pos;
}

void ProfileDocument::append_line(std::u16string text) {
  if (!lines_.empty() && lines_.back().eol.empty()) lines_.back().eol = eol();
  lines_.push_back(Line{std::move(text), eol()});
}

// New lines end like the file's first line, CR LF for a new file.
std::u16string ProfileDocument::eol() const {
  for (const auto& line : lines_)
    if (!line.eol.empty()) return line.eol;
  return u"\r\n";
}

}  // namespace winplat::profile
