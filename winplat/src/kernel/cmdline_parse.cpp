// Splitting and quoting Windows command lines.
#include "kernel/process_cmdline.h"

namespace winplat::kernel::processes {
namespace {

bool blank(char16_t c) { return c == u' ' || c == u'\t'; }

size_t skip_blanks(std::u16string_view s, size_t i) {
  while (i < s.size() && blank(s[i])) ++i;
  return i;
}

// The program name: no escapes, a quote only switches quoting.
size_t take_program(std::u16string_view s, std::u16string& out) {
  size_t i = 0;
  bool quoted = false;
  for (; i < s.size(); ++i) {
    if (s[i] == u'"') {
      quoted = !quoted;
      continue;
    }
    if (!quoted && blank(s[i])) break;
    out += s[i];
  }
  return i;
}

// One argument from i; the index after it.
size_t take_argument(std::u16string_view s, size_t i, std::u16string& out) {
  bool quoted = false;
  while (i < s.size() && (quoted || !blank(s[i]))) {
    size_t slashes = 0;
    while (i < s.size() && s[i] == u'\\') ++slashes, ++i;
    if (i < s.size() && s[i] == u'"') {
      out.append(slashes / 2, u'\\');
      if (slashes % 2) {
        out += u'"';
      } else if (quoted && i + 1 < s.size() && s[i + 1] == u'"') {
        out += u'"';
        ++i;
      } else {
        quoted = !quoted;
      }
      ++i;
    } else {
      out.append(slashes, u'\\');
      if (i < s.size() && (quoted || !blank(s[i]))) out += s[i++];
    }
  }
  return i;
}

}  // namespace

std::vector<std::u16string> split_command_line(std::u16string_view line) {
  std::vector<std::u16string> args(1);
  size_t i = take_program(line, args[0]);
  for (i = skip_blanks(line, i); i < line.size(); i = skip_blanks(line, i)) {
    args.emplace_back();
    i = take_argument(line, i, args.back());
  }
  return args;
}

std::u16string quote_argument(std::u16string_view argument) {
  if (!argument.empty() && argument.find_first_of(u" \t\"") == std::u16string_view::npos)
    return std::u16string(argument);
  std::u16string out = u"\"";
  size_t slashes = 0;
  for (char16_t c : argument) {
    if (c == u'\\') {
      ++slashes;
      continue;
    }
    out.append(c == u'"' ? slashes * 2 + 1 : slashes, u'\\');
    slashes = 0;
    out += c;
  }
  out.append(slashes * 2, u'\\');
  return out + u"\"";
}

std::vector<std::u16string> program_candidates(std::u16string_view line) {
  line.remove_prefix(skip_blanks(line, 0));
  if (line.empty()) return {};
  if (line[0] == u'"') {
    size_t close = line.find(u'"', 1);
    return {std::u16string(line.substr(1, close == std::u16string_view::npos ? close : close - 1))};
  }
  std::vector<std::u16string> names;
  for (size_t i = 0; i <= line.size(); ++i) {
    if (i < line.size() && !blank(line[i])) continue;
    if (i > 0 && !blank(line[i - 1])) names.emplace_back(line.substr(0, i));
  }
  return names;
}

}  // namespace winplat::kernel::processes
