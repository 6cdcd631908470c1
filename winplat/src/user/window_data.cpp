// What a window keeps for its program (GetWindowLongPtrW / SetWindowLongPtrW), and finding windows.
#include <cstring>

#include "base/utf16.h"
#include "user/api_edge.h"
#include "user/user_state.h"
#include "user/window_lookup.h"

namespace winplat::user {
namespace {

// The field behind an index; nullptr for an index the window does not have.
LONG_PTR* field(Window& w, int index, LONG_PTR& scratch) {
  switch (index) {
    case GWLP_USERDATA:
      return &w.userdata;
    case GWLP_ID:
      return &w.id;
    case GWLP_WNDPROC:
      scratch = reinterpret_cast<LONG_PTR>(w.proc);
      return &scratch;
    case GWLP_HINSTANCE:
      scratch = reinterpret_cast<LONG_PTR>(w.instance);
      return &scratch;
    case GWLP_HWNDPARENT:
      scratch = reinterpret_cast<LONG_PTR>(w.parent == HWND_MESSAGE ? nullptr : w.parent);
      return &scratch;
    case GWL_STYLE:
      scratch = static_cast<LONG>(w.style);
      return &scratch;
    case GWL_EXSTYLE:
      scratch = static_cast<LONG>(w.ex_style);
      return &scratch;
    default:
      break;
  }
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) return nullptr;
  std::memcpy(&scratch, w.extra.data() + index, sizeof(LONG_PTR));
  return &scratch;
}

// Writes back what `field` gave as a copy.
void store(Window& w, int index, LONG_PTR value) {
  switch (index) {
    case GWLP_WNDPROC:
      w.proc = reinterpret_cast<WNDPROC>(value);
      return;
    case GWLP_HINSTANCE:
      w.instance = reinterpret_cast<HINSTANCE>(value);
      return;
    case GWL_STYLE:
      w.style = static_cast<DWORD>(value);
      return;
    case GWL_EXSTYLE:
      w.ex_style = static_cast<DWORD>(value);
      return;
    case GWLP_HWNDPARENT:
      return;
    default:
      break;
  }
  if (index >= 0) std::memcpy(w.extra.data() + index, &value, sizeof(LONG_PTR));
}

bool matches(const Window& w, LPCWSTR cls, LPCWSTR title) {
  if (w.destroying) return false;
  if (cls && !(is_atom(cls) ? w.cls->atom == atom_of(cls) : equal_nocase(w.cls->name, wview(cls)))) return false;
  return !title || equal_nocase(w.title, wview(title));
}

// The first window with this parent after `after` (NULL: from the start), in creation order.
HWND find(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title) {
  auto lock = kernel::lock_dispatcher();
  auto& windows = state(lock).windows;
  auto it = windows.begin();
  if (after) {
    it = windows.find(after);
    if (it == windows.end()) return static_cast<HWND>(nullptr);
    ++it;
  }
  for (; it != windows.end(); ++it) {
    if (it->second->parent == parent && matches(*it->second, cls, title)) return it->first;
  }
  return static_cast<HWND>(nullptr);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return u::guarded<LONG_PTR>(0, [&]() -> LONG_PTR {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    LONG_PTR scratch = 0;
    LONG_PTR* f = u::field(*w, nIndex, scratch);
    if (!f) return u::fail(ERROR_INVALID_INDEX);
    return *f;
  });
}

WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return u::guarded<LONG_PTR>(0, [&]() -> LONG_PTR {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    LONG_PTR scratch = 0;
    LONG_PTR* f = u::field(*w, nIndex, scratch);
    if (!f || (nIndex == GWLP_WNDPROC && !dwNewLong)) return u::fail(ERROR_INVALID_INDEX);
    LONG_PTR previous = *f;
    if (f == &scratch)
      u::store(*w, nIndex, dwNewLong);
    else
      *f = dwNewLong;
    return previous;
  });
}

WINBASEAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  return u::guarded<HWND>(nullptr, [&] { return u::find(hWndParent, hWndChildAfter, lpszClass, lpszWindow); });
}

WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
}
