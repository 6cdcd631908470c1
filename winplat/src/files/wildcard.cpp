#include "files/wildcard.h"

#include <vector>

#include "base/utf16.h"

namespace winplat::files {
namespace {

enum class Kind { Literal, Star, DosStar, DosQm, DosDot };

struct Token {
  Kind kind;
  char16_t ch = 0;
};

std::vector<Token> translate(std::u16string_view p) {
  std::vector<Token> out;
  for (size_t i = 0; i < p.size(); ++i) {
    char16_t next = i + 1 < p.size() ? p[i + 1] : 0;
    if (p[i] == u'?') out.push_back({Kind::DosQm});
    else if (p[i] == u'*') out.push_back({next == u'.' ? Kind::DosStar : Kind::Star});
    else if (p[i] == u'.' && (next == u'?' || next == u'*' || next == 0)) out.push_back({Kind::DosDot});
    else out.push_back({Kind::Literal, p[i]});
  }
  return out;
}

class Matcher {
 public:
  Matcher(std::vector<Token> tokens, std::u16string_view name, bool case_sensitive)
      : t_(std::move(tokens)), name_(name), case_sensitive_(case_sensitive),
        last_dot_(name.rfind(u'.')), memo_((t_.size() + 1) * (name.size() + 1), 0) {}

  bool match(size_t p, size_t n) {
    char& seen = memo_[p * (name_.size() + 1) + n];
    if (seen == 0) seen = step(p, n) ? 1 : 2;
    return seen == 1;
  }

 private:
  bool at_end(size_t n) const { return n == name_.size(); }
  bool same(char16_t a, char16_t b) const { return case_sensitive_ ? a == b : fold_upper(a) == fold_upper(b); }

  bool step(size_t p, size_t n) {
    if (p == t_.size()) return at_end(n);
    switch (t_[p].kind) {
      case Kind::Star:
        for (size_t k = n; k <= name_.size(); ++k)
          if (match(p + 1, k)) return true;
        return false;
      case Kind::DosStar:  // never swallows the last dot of the name
        for (size_t k = n;; ++k) {
          if (match(p + 1, k)) return true;
          if (at_end(k) || k == last_dot_) return false;
        }
      case Kind::DosQm: {
        if (!at_end(n) && name_[n] != u'.') return match(p + 1, n + 1);
        size_t q = p;
        while (q < t_.size() && t_[q].kind == Kind::DosQm) ++q;
        return match(q, n);
      }
      case Kind::DosDot:
        if (at_end(n)) return match(p + 1, n);
        return name_[n] == u'.' && match(p + 1, n + 1);
      case Kind::Literal:
        return !at_end(n) && same(name_[n], t_[p].ch) && match(p + 1, n + 1);
    }
    return false;
  }

  std::vector<Token> t_;
  std::u16string_view name_;
  bool case_sensitive_;
  size_t last_dot_;
  std::vector<char> memo_;  // 0 unknown, 1 match, 2 no match
};

}  // namespace

bool wildcard_match(std::u16string_view pattern, std::u16string_view name, bool case_sensitive) {
  return Matcher(translate(pattern), name, case_sensitive).match(0, 0);
}

bool has_wildcards(std::u16string_view pattern) { return pattern.find_first_of(u"*?") != std::u16string_view::npos; }

}  // namespace winplat::files
