// Tokens of a resource script after preprocessing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace orbrc {

enum class Tok { kIdent, kNumber, kString, kPunct, kEnd };

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;          // identifier, punctuator, or the number as written
  uint32_t value = 0;        // numbers
  bool is_long = false;      // numbers with an L suffix (DWORD in data)
  std::u16string wide;       // strings, escapes applied, as UTF-16
  std::string narrow;        // strings, escapes applied, as bytes (UTF-8 source text)
  bool wide_prefix = false;  // L"..."
  Location at;

  bool is(const char* punct_or_ident) const { return (kind == Tok::kPunct || kind == Tok::kIdent) && text == punct_or_ident; }
};

// Splits one logical line (comments already removed) into tokens.
std::vector<Token> lex_line(const std::string& line, const Location& at);

}  // namespace orbrc
