#include "expr.h"

#include <map>
#include <string>

namespace orbrc {
namespace {

struct Level {
  std::vector<const char*> ops;
};
// Binary operators from the loosest to the tightest binding.
const std::vector<Level> kLevels = {
    {{"||"}}, {{"&&"}}, {{"|"}}, {{"^"}}, {{"&"}}, {{"==", "!="}}, {{"<", ">", "<=", ">="}},
    {{"<<", ">>"}}, {{"+", "-"}}, {{"*", "/", "%"}},
};

class Parser {
 public:
  Parser(const std::vector<Token>& t, size_t& p, const IdentValue& id) : toks_(t), pos_(p), ident_(id) {}

  Value binary(size_t level) {
    if (level == kLevels.size()) return unary();
    Value left = binary(level + 1);
    for (;;) {
      const char* op = match(kLevels[level].ops);
      if (!op) return left;
      Value right = binary(level + 1);
      left = combine(op, left, right);
    }
  }

 private:
  const char* match(const std::vector<const char*>& ops) {
    if (pos_ >= toks_.size() || toks_[pos_].kind != Tok::kPunct) return nullptr;
    for (const char* op : ops)
      if (toks_[pos_].text == op) {
        ++pos_;
        return op;
      }
    return nullptr;
  }

  const Token& next(const char* what) {
    if (pos_ >= toks_.size()) throw CompileError(toks_.empty() ? Location{} : toks_.back().at, std::string("expected ") + what);
    return toks_[pos_++];
  }

  Value unary() {
    const Token& t = next("a number");
    if (t.is("-") || t.is("~") || t.is("!") || t.is("+")) {
      Value v = unary();
      v.v = t.is("-") ? -v.v : t.is("~") ? ~v.v : t.is("!") ? !v.v : v.v;
      return v;
    }
    if (t.kind == Tok::kIdent && t.text == "NOT") {
      Value v = unary();
      return Value{0, static_cast<uint32_t>(v.v), v.is_long};
    }
    if (t.is("(")) {
      Value v = binary(0);
      if (!next("')'").is(")")) throw CompileError(t.at, "expected ')'");
      return v;
    }
    if (t.kind == Tok::kNumber) return Value{t.value, 0, t.is_long};
    if (t.kind == Tok::kIdent) {
      if (auto v = ident_(t)) return Value{*v, 0, false};
      throw CompileError(t.at, "unknown identifier '" + t.text + "'");
    }
    throw CompileError(t.at, "expected a number, found '" + t.text + "'");
  }

  static Value combine(const std::string& op, Value a, Value b) {
    using Fn = int64_t (*)(int64_t, int64_t);
    static const std::map<std::string, Fn> kOps = {
        {"||", [](int64_t x, int64_t y) -> int64_t { return x || y; }},
        {"&&", [](int64_t x, int64_t y) -> int64_t { return x && y; }},
        {"|", [](int64_t x, int64_t y) { return x | y; }},
        {"^", [](int64_t x, int64_t y) { return x ^ y; }},
        {"&", [](int64_t x, int64_t y) { return x & y; }},
        {"==", [](int64_t x, int64_t y) -> int64_t { return x == y; }},
        {"!=", [](int64_t x, int64_t y) -> int64_t { return x != y; }},
        {"<", [](int64_t x, int64_t y) -> int64_t { return x < y; }},
        {">", [](int64_t x, int64_t y) -> int64_t { return x > y; }},
        {"<=", [](int64_t x, int64_t y) -> int64_t { return x <= y; }},
        {">=", [](int64_t x, int64_t y) -> int64_t { return x >= y; }},
        {"<<", [](int64_t x, int64_t y) { return x << (y & 63); }},
        {">>", [](int64_t x, int64_t y) { return x >> (y & 63); }},
        {"+", [](int64_t x, int64_t y) { return x + y; }},
        {"-", [](int64_t x, int64_t y) { return x - y; }},
        {"*", [](int64_t x, int64_t y) { return x * y; }},
        {"/", [](int64_t x, int64_t y) -> int64_t { return y ? x / y : 0; }},
        {"%", [](int64_t x, int64_t y) -> int64_t { return y ? x % y : 0; }},
    };
    return Value{kOps.at(op)(a.v, b.v), a.cleared | b.cleared, a.is_long || b.is_long};
  }

  const std::vector<Token>& toks_;
  size_t& pos_;
  const IdentValue& ident_;
};

}  // namespace

Value parse_expr(const std::vector<Token>& toks, size_t& pos, const IdentValue& ident) {
  return Parser(toks, pos, ident).binary(0);
}

bool starts_expr(const std::vector<Token>& toks, size_t pos) {
  if (pos >= toks.size()) return false;
  const Token& t = toks[pos];
  return t.kind == Tok::kNumber || t.is("(") || t.is("-") || t.is("~") || t.is("!") || t.is("+") ||
         (t.kind == Tok::kIdent && t.text == "NOT");
}

}  // namespace orbrc
