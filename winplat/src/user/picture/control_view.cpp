// Reading windows for the picture.
#include "user/picture/control_view.h"

#include <algorithm>

namespace winplat::picture {

std::u16string View::class_name() const {
  char16_t name[64] = {};
  GetClassNameW(h_, name, 64);
  return name;
}

DWORD View::style() const { return static_cast<DWORD>(GetWindowLongPtrW(h_, GWL_STYLE)); }

LRESULT View::ask(UINT msg, WPARAM wp, LPARAM lp) const {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(h_, msg, wp, lp, SMTO_ABORTIFHUNG, kAskMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::u16string View::text() const {
  LRESULT length = ask(WM_GETTEXTLENGTH);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT got = ask(WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return text;
}

std::u16string View::item(UINT length_msg, UINT text_msg, WPARAM index) const {
  LRESULT length = ask(length_msg, index);
  if (length <= 0 || length > 0x10000) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  LRESULT got = ask(text_msg, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(std::clamp<LRESULT>(got, 0, length)));
  return text;
}

}  // namespace winplat::picture
