// The window tree: parents, owners, siblings in Z order, and walking it.
#include <algorithm>
#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/user_state.h"
#include "user/window_registry.h"

namespace winplat::user {

std::vector<HWND>& siblings_of(const Window& w, DispatcherLock& lock) {
  auto& s = state(lock);
  if (w.parent == HWND_MESSAGE) return s.message_only;
  if (w.is_child())
    if (auto p = find_window(w.parent, lock)) return p->children;
  return s.top_level;
}

void unlink_window(const Window& w, DispatcherLock& lock) {
  std::erase(siblings_of(w, lock), w.handle);
  auto& s = state(lock);
  if (s.foreground == w.handle) s.foreground = nullptr;
  if (auto q = find_queue(w.tid, lock)) {
    if (q->focus == w.handle) q->focus = nullptr;
    if (q->active == w.handle) q->active = nullptr;
  }
}

RECT screen_rect(const Window& w, DispatcherLock& lock) {
  RECT r = w.rect;
  for (auto p = w.is_child() ? find_window(w.parent, lock) : nullptr; p;
       p = p->is_child() ? find_window(p->parent, lock) : nullptr) {
    r.left += p->rect.left;
    r.right += p->rect.left;
    r.top += p->rect.top;
    r.bottom += p->rect.top;
  }
  return r;
}

namespace {

HWND none(DWORD error) {
  SetLastError(error);
  return nullptr;
}

HWND parent_of(const Window& w) { return w.is_child() ? w.parent : (w.style & WS_POPUP) ? w.owner : nullptr; }

HWND sibling(const std::vector<HWND>& list, HWND h, int step) {
  auto it = std::find(list.begin(), list.end(), h);
  if (it == list.end()) return nullptr;
  auto at = it - list.begin() + step;
  return at < 0 || at >= static_cast<std::ptrdiff_t>(list.size()) ? nullptr : list[static_cast<size_t>(at)];
}

HWND get_window(HWND h, UINT cmd) {
  auto lock = kernel::lock_dispatcher();
  auto w = find_window(h, lock);
  if (!w) return none(ERROR_INVALID_WINDOW_HANDLE);
  const auto& list = siblings_of(*w, lock);
  switch (cmd) {
    case GW_HWNDFIRST:
      return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST:
      return list.empty() ? nullptr : list.back();
    case GW_HWNDNEXT:
      return sibling(list, h, 1);
    case GW_HWNDPREV:
      return sibling(list, h, -1);
    case GW_OWNER:
      return w->owner;
    case GW_CHILD:
      return w->children.empty() ? nullptr : w->children.front();
    case GW_ENABLEDPOPUP:
      for (HWND t : state(lock).top_level)
        if (auto o = find_window(t, lock); o && o->owner == h && !(o->style & WS_DISABLED) && (o->style & WS_VISIBLE))
          return t;
      return nullptr;
    default:
      return none(ERROR_INVALID_PARAMETER);
  }
}

// Every descendant of `parent`, depth first; taken under the lock, called without it.
void descendants(const Window& parent, DispatcherLock& lock, std::vector<HWND>& out) {
  for (HWND c : parent.children) {
    out.push_back(c);
    if (auto cw = find_window(c, lock)) descendants(*cw, lock, out);
  }
}

BOOL call_each(const std::vector<HWND>& list, WNDENUMPROC proc, LPARAM lp) {
  for (HWND h : list) {
    if (!IsWindow(h)) continue;
    if (!proc(h, lp)) return FALSE;
  }
  return TRUE;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI HWND WINAPI GetParent(HWND hWnd) {
  return winplat::edge::call("GetParent", nullptr, [&]() -> HWND {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::none(ERROR_INVALID_WINDOW_HANDLE);
    return u::parent_of(*w);
  });
}

WINBASEAPI HWND WINAPI GetAncestor(HWND hwnd, UINT gaFlags) {
  return winplat::edge::call("GetAncestor", nullptr, [&]() -> HWND {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hwnd, lock);
    if (!w) return u::none(ERROR_INVALID_WINDOW_HANDLE);
    if (gaFlags == GA_PARENT) return w->is_child() ? w->parent : nullptr;
    while (w->is_child()) w = u::find_window(w->parent, lock);
    if (gaFlags == GA_ROOTOWNER)
      while (auto o = u::find_window(w->owner, lock)) w = o;
    else if (gaFlags != GA_ROOT)
      return u::none(ERROR_INVALID_PARAMETER);
    return w->handle;
  });
}

WINBASEAPI HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
  return winplat::edge::call("GetWindow", nullptr, [&] { return u::get_window(hWnd, uCmd); });
}

WINBASEAPI HWND WINAPI GetTopWindow(HWND hWnd) {
  return winplat::edge::call("GetTopWindow", nullptr, [&]() -> HWND {
    if (!hWnd) {
      auto lock = k::lock_dispatcher();
      auto& top = u::state(lock).top_level;
      return top.empty() ? nullptr : top.front();
    }
    return u::get_window(hWnd, GW_CHILD);
  });
}

WINBASEAPI BOOL WINAPI IsChild(HWND hWndParent, HWND hWnd) {
  return winplat::edge::call("IsChild", FALSE, [&]() -> BOOL {
    auto lock = k::lock_dispatcher();
    for (auto w = u::find_window(hWnd, lock); w && w->is_child(); w = u::find_window(w->parent, lock))
      if (w->parent == hWndParent) return TRUE;
    return FALSE;
  });
}

WINBASEAPI BOOL WINAPI EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  return winplat::edge::call("EnumChildWindows", FALSE, [&]() -> BOOL {
    if (!lpEnumFunc) return u::fail(ERROR_INVALID_PARAMETER);
    if (!hWndParent) return EnumWindows(lpEnumFunc, lParam);  // the desktop's children
    std::vector<HWND> list;
    {
      auto lock = k::lock_dispatcher();
      auto w = u::find_window(hWndParent, lock);
      if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
      u::descendants(*w, lock, list);
    }
    return u::call_each(list, lpEnumFunc, lParam);
  });
}

WINBASEAPI BOOL WINAPI EnumThreadWindows(DWORD dwThreadId, WNDENUMPROC lpfn, LPARAM lParam) {
  return winplat::edge::call("EnumThreadWindows", FALSE, [&]() -> BOOL {
    if (!lpfn) return u::fail(ERROR_INVALID_PARAMETER);
    std::vector<HWND> list;
    {
      auto lock = k::lock_dispatcher();
      for (HWND h : u::state(lock).top_level)
        if (auto w = u::find_window(h, lock); w && w->tid == dwThreadId) list.push_back(h);
    }
    if (list.empty()) return FALSE;
    return u::call_each(list, lpfn, lParam);
  });
}

WINBASEAPI HWND WINAPI GetDlgItem(HWND hDlg, int nIDDlgItem) {
  return winplat::edge::call("GetDlgItem", nullptr, [&]() -> HWND {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hDlg, lock);
    if (!w) return u::none(ERROR_INVALID_WINDOW_HANDLE);
    for (HWND c : w->children)
      if (auto cw = u::find_window(c, lock); cw && static_cast<int>(cw->id) == nIDDlgItem) return c;
    return u::none(ERROR_CONTROL_ID_NOT_FOUND);
  });
}

WINBASEAPI int WINAPI GetDlgCtrlID(HWND hWnd) {
  return winplat::edge::call("GetDlgCtrlID", 0, [&]() -> int {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    return w->is_child() ? static_cast<int>(w->id) : 0;
  });
}

WINBASEAPI int WINAPI GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  return winplat::edge::call("GetClassNameW", 0, [&]() -> int {
    if (!lpClassName || nMaxCount <= 0) return u::fail(ERROR_INVALID_PARAMETER);
    std::u16string name;
    {
      auto lock = k::lock_dispatcher();
      if (auto w = u::find_window(hWnd, lock)) name = w->cls->name;
    }
    if (name.empty()) {
      auto foreign = u::foreign_window(hWnd);
      if (!foreign) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
      name = foreign->cls;
    }
    size_t n = std::min(name.size(), static_cast<size_t>(nMaxCount - 1));
    std::copy_n(name.data(), n, lpClassName);
    lpClassName[n] = 0;
    return static_cast<int>(n);
  });
}

WINBASEAPI BOOL WINAPI EnumWindows(WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  return winplat::edge::call("EnumWindows", FALSE, [&]() -> BOOL {
    if (!lpEnumFunc) return u::fail(ERROR_INVALID_PARAMETER);
    std::vector<HWND> list;
    {
      auto lock = k::lock_dispatcher();
      list = u::state(lock).top_level;
    }
    for (const auto& w : u::foreign_windows()) list.push_back(w.hwnd);
    return u::call_each(list, lpEnumFunc, lParam);
  });
}
