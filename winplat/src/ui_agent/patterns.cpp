#include "ui_agent/patterns.h"

#include <string>

#include "base/utf16.h"

namespace winplat::ui_agent {
namespace {

// Iterative '*'/'?' match: on a mismatch, the last '*' takes one more character.
bool wildcard_match(std::u16string_view p, std::u16string_view t) {
  size_t pi = 0, ti = 0, star = std::u16string_view::npos, resume = 0;
  while (ti < t.size()) {
    if (pi < p.size() && (p[pi] == u'?' || (p[pi] != u'*' && p[pi] == t[ti]))) {
      ++pi;
      ++ti;
    } else if (pi < p.size() && p[pi] == u'*') {
      star = pi++;
      resume = ti;
    } else if (star != std::u16string_view::npos) {
      pi = star + 1;
      ti = ++resume;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == u'*') ++pi;
  return pi == p.size();
}

}  // namespace

bool pattern_matches(std::u16string_view pattern, std::u16string_view text) {
  std::u16string p = fold_upper(pattern);
  std::u16string t = fold_upper(text);
  if (p.find_first_of(u"*?") == std::u16string::npos) return t.find(p) != std::u16string::npos;
  return wildcard_match(p, t);
}

}  // namespace winplat::ui_agent
