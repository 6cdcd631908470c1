#include "base/ini_text.h"

#include <strings.h>

namespace winplat {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool same(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

IniText IniText::parse(std::string_view text) {
  IniText doc;
  std::string current;
  while (!text.empty()) {
    size_t eol = text.find('\n');
    std::string_view raw = text.substr(0, eol);
    text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
    Line line;
    line.text = std::string(trim(raw));
    std::string_view t = trim(raw);
    if (!t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos) {
      line.kind = Line::kSection;
      current = std::string(trim(t.substr(1, t.find(']') - 1)));
      line.section = current;
    } else if (!t.empty() && t.front() != ';' && t.front() != '#' && t.find('=') != std::string_view::npos) {
      line.kind = Line::kEntry;
      line.section = current;
      line.key = std::string(trim(t.substr(0, t.find('='))));
      line.value = std::string(trim(t.substr(t.find('=') + 1)));
    }
    doc.lines_.push_back(std::move(line));
  }
  return doc;
}

std::optional<std::string> IniText::get(std::string_view section, std::string_view key) const {
  for (const auto& line : lines_)
    if (line.kind == Line::kEntry && same(line.section, section) && same(line.key, key)) return line.value;
  return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> IniText::section(std::string_view section) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& line : lines_)
    if (line.kind == Line::kEntry && same(line.section, section)) out.emplace_back(line.key, line.value);
  return out;
}

void IniText::set(std::string_view section, std::string_view key, std::string_view value) {
  size_t insert_at = std::string::npos;
  for (size_t i = 0; i < lines_.size(); ++i) {
    auto& line = lines_[i];
    if (line.kind == Line::kEntry && same(line.section, section) && same(line.key, key)) {
      line.value = std::string(value);
      return;
    }
    if ((line.kind == Line::kSection || line.kind == Line::kEntry) && same(line.section, section)) insert_at = i + 1;
  }
  Line entry;
  entry.kind = Line::kEntry;
  entry.section = std::string(section);
  entry.key = std::string(key);
  entry.value = std::string(value);
  if (insert_at == std::string::npos) {
    Line header;
    header.kind = Line::kSection;
    header.section = std::string(section);
    lines_.push_back(header);
    lines_.push_back(entry);
  } else {
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), entry);
  }
}

std::string IniText::serialize() const {
  std::string out;
  for (const auto& line : lines_) {
    if (line.kind == Line::kSection)
      out += "[" + line.section + "]";
    else if (line.kind == Line::kEntry)
      out += line.key + "=" + line.value;
    else
      out += line.text;
    out += '\n';
  }
  return out;
}

}  // namespace winplat
