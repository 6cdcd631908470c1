// Numeric expressions of resource scripts and #if lines, with C operators and precedence. The resource
// compiler's NOT (as in "WS_CHILD | NOT WS_BORDER") collects bits to clear from the style it ends in.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "token.h"

namespace orbrc {

struct Value {
  int64_t v = 0;
  uint32_t cleared = 0;  // bits that NOT removes
  bool is_long = false;  // an operand had an L suffix
  uint32_t apply(uint32_t base) const { return (base | static_cast<uint32_t>(v)) & ~cleared; }
};

// The value of an identifier that is no macro; nullopt makes it an error (or 0 in #if).
using IdentValue = std::function<std::optional<int64_t>(const Token&)>;

// Parses one expression starting at toks[pos]; stops before the first token that cannot continue it.
Value parse_expr(const std::vector<Token>& toks, size_t& pos, const IdentValue& ident);
// Whether toks[pos] can start an expression.
bool starts_expr(const std::vector<Token>& toks, size_t pos);

}  // namespace orbrc
