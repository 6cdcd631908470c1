// What a window keeps for its program (GetWindowLongPtrW / SetWindowLongPtrW), and finding windows.
#include <algorithm>
#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "user/api_edge.h"
#include "user/user_state.h"
#include "user/window_lookup.h"
#include "user/window_registry.h"

namespace winplat::user {
namespace {

// The fields behind the fixed indexes: how each reads as a LONG_PTR and how a new value goes in
// (nullptr: the value is not kept; the parent does not change through GWLP_HWNDPARENT here).
struct Field {
  int index;
  LONG_PTR (*get)(const Window&);
  void (*set)(Window&, LONG_PTR);
};

constexpr Field kFields[] = {
    {GWLP_USERDATA, [](const Window& w) { return w.userdata; }, [](Window& w, LONG_PTR v) { w.userdata = v; }},
    {GWLP_ID, [](const Window& w) { return w.id; }, [](Window& w, LONG_PTR v) { w.id = v; }},
    {GWLP_WNDPROC, [](const Window& w) { return reinterpret_cast<LONG_PTR>(w.proc); },
     [](Window& w, LONG_PTR v) { w.proc = reinterpret_cast<WNDPROC>(v); }},
    {GWLP_HINSTANCE, [](const Window& w) { return reinterpret_cast<LONG_PTR>(w.instance); },
     [](Window& w, LONG_PTR v) { w.instance = reinterpret_cast<HINSTANCE>(v); }},
    {GWLP_HWNDPARENT,
     [](const Window& w) { return reinterpret_cast<LONG_PTR>(w.is_child() ? w.parent : w.owner); },
     nullptr},
    {GWL_STYLE, [](const Window& w) { return LONG_PTR(static_cast<LONG>(w.style)); },
     [](Window& w, LONG_PTR v) { w.style = static_cast<DWORD>(v); }},
    {GWL_EXSTYLE, [](const Window& w) { return LONG_PTR(static_cast<LONG>(w.ex_style)); },
     [](Window& w, LONG_PTR v) { w.ex_style = static_cast<DWORD>(v); }},
};

const Field* fixed_field(int index) {
  for (const Field& f : kFields)
    if (f.index == index) return &f;
  return nullptr;
}

// The window's extra bytes at `index`; nullptr when a LONG_PTR there does not fit in them.
BYTE* extra_at(Window& w, int index) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(LONG_PTR) > w.extra.size()) return nullptr;
  return w.extra.data() + index;
}

// The value at `index`, and with `value` the new one written; false for an index the window does not have.
bool exchange(Window& w, int index, LONG_PTR& previous, const LONG_PTR* value = nullptr) {
  if (const Field* f = fixed_field(index)) {
    previous = f->get(w);
    if (value && f->set) f->set(w, *value);
    return true;
  }
  BYTE* at = extra_at(w, index);
  if (!at) return false;
  std::memcpy(&previous, at, sizeof(LONG_PTR));
  if (value) std::memcpy(at, value, sizeof(LONG_PTR));
  return true;
}

bool matches(const Window& w, LPCWSTR cls, LPCWSTR title) {
  if (w.destroying) return false;
  if (cls && !(is_atom(cls) ? w.cls->atom == atom_of(cls) : equal_nocase(w.cls->name, wview(cls)))) return false;
  return !title || equal_nocase(w.title, wview(title));
}

// The first window with this parent after `after` (NULL: from the start), in Z order.
HWND find(HWND parent, HWND after, LPCWSTR cls, LPCWSTR title) {
  auto lock = kernel::lock_dispatcher();
  auto& s = state(lock);
  const std::vector<HWND>* list = parent == HWND_MESSAGE ? &s.message_only : !parent ? &s.top_level : nullptr;
  if (!list) {
    auto p = find_window(parent, lock);
    if (!p) return static_cast<HWND>(nullptr);
    list = &p->children;
  }
  auto it = list->begin();
  if (after) {
    it = std::find(list->begin(), list->end(), after);
    if (it == list->end()) return static_cast<HWND>(nullptr);
    ++it;
  }
  for (; it != list->end(); ++it) {
    if (auto w = find_window(*it, lock); w && matches(*w, cls, title)) return *it;
  }
  return static_cast<HWND>(nullptr);
}

bool class_matches(const std::u16string& name, LPCWSTR cls) {
  // An atom names a class of this process only.
  return !cls || (!is_atom(cls) && equal_nocase(name, wview(cls)));
}

HWND find_foreign(HWND after, LPCWSTR cls, LPCWSTR title) {
  auto all = foreign_windows();
  auto it = all.begin();
  if (after) {
    it = std::find_if(all.begin(), all.end(), [&](const PublishedWindow& w) { return w.hwnd == after; });
    if (it == all.end()) return nullptr;
    ++it;
  }
  for (; it != all.end(); ++it)
    if (class_matches(it->cls, cls) && (!title || equal_nocase(it->title, wview(title)))) return it->hwnd;
  return nullptr;
}

bool is_local(HWND h) {
  auto lock = kernel::lock_dispatcher();
  return find_window(h, lock) != nullptr;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI LONG_PTR WINAPI GetWindowLongPtrW(HWND hWnd, int nIndex) {
  return winplat::edge::call("GetWindowLongPtrW", 0, [&]() -> LONG_PTR {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    LONG_PTR value = 0;
    if (!u::exchange(*w, nIndex, value)) return u::fail(ERROR_INVALID_INDEX);
    return value;
  });
}

WINBASEAPI LONG_PTR WINAPI SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  return winplat::edge::call("SetWindowLongPtrW", 0, [&]() -> LONG_PTR {
    auto lock = k::lock_dispatcher();
    auto w = u::find_window(hWnd, lock);
    if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    LONG_PTR previous = 0;
    if (nIndex == GWLP_WNDPROC && !dwNewLong) return u::fail(ERROR_INVALID_INDEX);
    if (!u::exchange(*w, nIndex, previous, &dwNewLong)) return u::fail(ERROR_INVALID_INDEX);
    return previous;
  });
}

WINBASEAPI HWND WINAPI FindWindowExW(HWND hWndParent, HWND hWndChildAfter, LPCWSTR lpszClass, LPCWSTR lpszWindow) {
  return winplat::edge::call("FindWindowExW", nullptr, [&]() -> HWND {
    bool after_foreign = hWndParent == nullptr && hWndChildAfter && !u::is_local(hWndChildAfter);
    if (!after_foreign)
      if (HWND h = u::find(hWndParent, hWndChildAfter, lpszClass, lpszWindow)) return h;
    if (hWndParent) return nullptr;
    // Then the other processes' top-level windows, newest first.
    return u::find_foreign(after_foreign ? hWndChildAfter : nullptr, lpszClass, lpszWindow);
  });
}

WINBASEAPI HWND WINAPI FindWindowW(LPCWSTR lpClassName, LPCWSTR lpWindowName) {
  return winplat::edge::call("FindWindowW", nullptr, [&]() -> HWND {
  return FindWindowExW(nullptr, nullptr, lpClassName, lpWindowName);
  });
}
