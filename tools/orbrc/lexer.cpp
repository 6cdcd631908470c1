#include <cctype>
#include <cstdlib>

#include "text.h"
#include "token.h"

namespace orbrc {
namespace {

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

constexpr const char* kTwoCharPuncts[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};

// Applies C escapes. Narrow strings keep bytes (\x and octal give bytes); wide strings give code units.
void lex_string(const std::string& s, size_t& i, Token& t) {
  ++i;  // opening quote
  std::string raw;
  std::u16string wide;
  auto flush = [&] {
    wide += utf8_to_utf16(raw);
    t.narrow += raw;
    raw.clear();
  };
  auto unit = [&](uint32_t v) {
    flush();
    wide += static_cast<char16_t>(v);
    t.narrow += static_cast<char>(v & 0xFF);
  };
  for (;;) {
    if (i >= s.size()) throw CompileError(t.at, "unterminated string");
    char c = s[i++];
    if (c == '"') {
      if (i < s.size() && s[i] == '"') {  // "" stands for one quote in resource scripts
        raw += '"';
        ++i;
        continue;
      }
      break;
    }
    if (c != '\\' || i >= s.size()) {
      raw += c;
      continue;
    }
    char e = s[i++];
    switch (e) {
      case 'n': raw += '\n'; break;
      case 't': raw += '\t'; break;
      case 'r': raw += '\r'; break;
      case 'a': raw += '\a'; break;
      case 'b': raw += '\b'; break;
      case 'f': raw += '\f'; break;
      case 'v': raw += '\v'; break;
      case 'x':
      case 'X': {
        size_t max = t.wide_prefix ? 4 : 2;
        uint32_t v = 0;
        size_t n = 0;
        while (n < max && i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i]))) {
          char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i++])));
          v = v * 16 + static_cast<uint32_t>(h <= '9' ? h - '0' : h - 'a' + 10);
          ++n;
        }
        unit(v);
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          uint32_t v = static_cast<uint32_t>(e - '0');
          for (int n = 1; n < 3 && i < s.size() && s[i] >= '0' && s[i] <= '7'; ++n) v = v * 8 + (s[i++] - '0');
          unit(v);
        } else {
          raw += e;  // \\ \" \' and unknown escapes keep the character
        }
    }
  }
  flush();
  t.wide = wide;
}

void lex_number(const std::string& s, size_t& i, Token& t) {
  size_t start = i;
  int base = 10;
  if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    base = 16;
    i += 2;
  } else if (s[i] == '0' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1]))) {
    base = 8;
  }
  size_t digits = i;
  while (i < s.size() && std::isxdigit(static_cast<unsigned char>(s[i])) && (base == 16 || std::isdigit(static_cast<unsigned char>(s[i])))) ++i;
  t.value = static_cast<uint32_t>(std::strtoull(s.substr(digits, i - digits).c_str(), nullptr, base));
  while (i < s.size() && (s[i] == 'L' || s[i] == 'l' || s[i] == 'U' || s[i] == 'u')) {
    if (s[i] == 'L' || s[i] == 'l') t.is_long = true;
    ++i;
  }
  if (i < s.size() && ident_char(s[i])) throw CompileError(t.at, "bad number '" + s.substr(start, i - start + 1) + "'");
  t.text = s.substr(start, i - start);
}

}  // namespace

std::vector<Token> lex_line(const std::string& s, const Location& at) {
  std::vector<Token> out;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    Token t;
    t.at = at;
    if ((c == 'L' || c == 'l') && i + 1 < s.size() && s[i + 1] == '"') {
      t.kind = Tok::kString;
      t.wide_prefix = true;
      ++i;
      lex_string(s, i, t);
    } else if (c == '"') {
      t.kind = Tok::kString;
      lex_string(s, i, t);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      t.kind = Tok::kNumber;
      lex_number(s, i, t);
    } else if (ident_start(c)) {
      t.kind = Tok::kIdent;
      size_t start = i;
      while (i < s.size() && ident_char(s[i])) ++i;
      t.text = s.substr(start, i - start);
    } else {
      t.kind = Tok::kPunct;
      t.text = std::string(1, c);
      for (const char* two : kTwoCharPuncts)
        if (s.compare(i, 2, two) == 0) t.text = two;
      i += t.text.size();
    }
    out.push_back(std::move(t));
  }
  return out;
}

}  // namespace orbrc
