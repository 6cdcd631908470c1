// Creating and destroying windows; a window belongs to the thread that created it.
#include <algorithm>

#include "base/api_edge.h"
#include "base/handle_family.h"
#include "base/utf16.h"
#include "kernel/shared_memory.h"
#include "kernel/thread_state.h"
#include "user/api_edge.h"
#include "user/menus.h"
#include "user/remote_windows.h"
#include "user/window_registry.h"
#include "user/user_state.h"
#include "user/window_lookup.h"

namespace winplat::user {
namespace {

// Window handles are the machine's: serials of the machine's kernel region, so a window handle of
// another process never names one of ours.
HWND new_handle(State& s, kernel::shared::RegionMap& machine) {
  auto& region = machine.region();
  for (;;) {
    uint32_t serial = 0;
    {
      // The serial is advanced and read back under the region's lock, so two processes drawing at
      // once get different serials. The lock covers this block only and is taken anew on each
      // round.
      kernel::shared::RegionLock lock(region);
      serial = region.window_serial = next_serial(region.window_serial);
    }
    auto h = reinterpret_cast<HWND>(handle_value(HandleFamily::kWindow, serial));
    // A handle still in use by a window of this process is passed over and the next serial drawn.
    if (!s.windows.count(h)) return h;
  }
}

HWND no_window(DWORD error) {
  SetLastError(error);
  return nullptr;
}

// What CreateWindowExW was given, apart from position, size and the creation parameter. The
// strings stay the caller's, so a Creation must not outlive the call; insert_window copies the
// title.
struct Creation {
  DWORD ex_style;
  LPCWSTR cls;
  LPCWSTR title;
  DWORD style;
  HWND parent;
  HMENU menu;
  HINSTANCE instance;
};

int or_zero(int v) { return v == CW_USEDEFAULT ? 0 : v; }

// A top-level window's owner is the top-level window at the root of what the caller named.
HWND root_of(HWND h, DispatcherLock& lock) {
  // Climbs from child to parent until a window without the child style: for a button inside a
  // panel inside a frame, the answer is the frame. A handle that names no window here gives NULL.
  for (auto w = find_window(h, lock); w; w = find_window(w->parent, lock))
    if (!w->is_child()) return w->handle;
  return nullptr;
}

HWND insert_window(const Creation& c, const RECT& r) {
  current_queue();
  auto machine = kernel::shared::region_map();  // before the dispatcher lock, which maps may not take
  auto lock = kernel::lock_dispatcher();
  // Every check comes before the first change, so a refused creation leaves no handle drawn, no
  // class count raised and no list entry.
  auto cls = find_class(c.cls, lock);
  if (!cls) return no_window(ERROR_CANNOT_FIND_WND_CLASS);
  if (c.parent && c.parent != HWND_MESSAGE && !find_window(c.parent, lock))
    return no_window(ERROR_INVALID_WINDOW_HANDLE);
  // HWND_MESSAGE is a marker and not a window, so it cannot serve as the parent of a child window.
  if ((c.style & WS_CHILD) && (!c.parent || c.parent == HWND_MESSAGE)) return no_window(ERROR_TLW_WITH_WSCHILD);
  auto& s = state(lock);
  auto w = std::make_shared<Window>();
  w->handle = new_handle(s, *machine);
  w->tid = kernel::current_thread_id();
  w->cls = cls;
  // The procedure is copied from the class, so replacing it later through GWLP_WNDPROC changes
  // this one window and not its class.
  w->proc = cls->proc;
  // A title that starts with 0xFFFF is an ordinal (a dialog item's icon) and no text.
  w->title = c.title && c.title[0] != 0xFFFF ? std::u16string(wview(c.title)) : std::u16string();
  w->style = c.style;
  w->ex_style = c.ex_style;
  w->rect = r;
  // A window gets a parent or an owner, never both. An overlapped window that names a button as
  // its parent is owned by the top-level window around that button, and its parent stays NULL.
  if (c.parent == HWND_MESSAGE || (c.style & WS_CHILD))
    w->parent = c.parent;
  else if (c.parent)
    w->owner = root_of(c.parent, lock);
  w->instance = c.instance;
  // The menu argument doubles as the child identifier, so it is kept as the number that GWLP_ID
  // reads.
  w->id = reinterpret_cast<LONG_PTR>(c.menu);
  // resize fills with zeros, so extra bytes read as 0 until the program writes them.
  w->extra.resize(static_cast<size_t>(cls->wnd_extra));
  ++cls->windows;
  // The window must be in the map before any message is delivered, because call_procedure looks it
  // up by handle.
  s.windows[w->handle] = w;
  auto& list = siblings_of(*w, lock);
  // Controls keep creation (tab) order; a new top-level window comes to the top.
  if (w->is_child() || w->parent == HWND_MESSAGE)
    list.push_back(w->handle);
  else
    list.insert(list.begin(), w->handle);
  return w->handle;
}

// Removes the window and answers what still waits on it; lock held.
void remove_window(HWND h, DispatcherLock& lock) {
  auto& s = state(lock);
  auto w = find_window(h, lock);
  if (!w) return;
  if (auto q = find_queue(w->tid, lock)) {
    std::erase_if(q->sent, [&](const SentRef& sm) {
      if (sm->hwnd != h) return false;
      fail_send(*sm, lock);
      return true;
    });
    // Posted messages and timers have no sender waiting for a result, so they are dropped without
    // an answer.
    std::erase_if(q->posted, [&](const MSG& m) { return m.hwnd == h; });
    std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == h; });
  }
  unlink_window(*w, lock);
  if (w->system_menu) destroy_menu(w->system_menu, lock);
  --w->cls->windows;
  s.windows.erase(h);
}

// Owned windows of this thread first, then the window: WM_DESTROY before its children's, WM_NCDESTROY
// after theirs.
void destroy_tree(HWND h) {
  // Handles are copied out under the lock and worked through without it, since the procedures
  // called on the way may create or destroy windows and so change the map and the child lists.
  std::vector<HWND> owned, children;
  {
    auto lock = kernel::lock_dispatcher();
    // Windows of other threads are left out, because DestroyWindow refuses them; those already
    // being destroyed are finished by the call that marked them.
    for (auto& [oh, o] : state(lock).windows)
      if (o->owner == h && o->tid == kernel::current_thread_id() && !o->destroying) owned.push_back(oh);
  }
  for (HWND o : owned) DestroyWindow(o);
  deliver_sent(h, WM_DESTROY, 0, 0);
  {
    auto lock = kernel::lock_dispatcher();
    // The children are read after WM_DESTROY has run, so those its handler added are included and
    // those it destroyed are not.
    if (auto w = find_window(h, lock)) children = w->children;
  }
  for (HWND c : children) {
    {
      auto lock = kernel::lock_dispatcher();
      auto cw = find_window(c, lock);
      if (!cw || cw->destroying) continue;
      // The mark is set here because children go straight to destroy_tree and not through
      // DestroyWindow. It makes a DestroyWindow call from the child's own handler return at once.
      cw->destroying = true;
    }
    destroy_tree(c);
  }
  deliver_sent(h, WM_NCDESTROY, 0, 0);
  bool top_level = false;
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    // This must be read before remove_window, after which the handle finds nothing. A message-only
    // window has HWND_MESSAGE as its parent and so does not count as top-level.
    top_level = w && !w->parent;
    remove_window(h, lock);
  }
  if (top_level) unpublish_window(h);
}

HWND create_window(const Creation& c, int x, int y, int cx, int cy, LPVOID param) {
  // Defaults become 0 and negative sizes are cut to 0: x = 10 with cx = 200 gives left 10 and
  // right 210, while x = 10 with cx = -5 gives left and right 10.
  RECT r{or_zero(x), or_zero(y), or_zero(x) + std::max(0, or_zero(cx)), or_zero(y) + std::max(0, or_zero(cy))};
  HWND h = insert_window(c, r);
  if (!h) return nullptr;
  // The initializer follows the field order of CREATESTRUCTW, which puts cy before cx and y before
  // x.
  CREATESTRUCTW cs{param,   c.instance, c.menu,    c.parent, cy, cx, y, x, static_cast<LONG>(c.style),
                   c.title, c.cls,      c.ex_style};
  auto lp = reinterpret_cast<LPARAM>(&cs);
  // The two messages refuse in different ways: WM_NCCREATE with 0, WM_CREATE with -1. After a
  // refused WM_NCCREATE, WM_CREATE is not sent, but DestroyWindow still delivers WM_DESTROY and
  // WM_NCDESTROY.
  if (!deliver_sent(h, WM_NCCREATE, 0, lp) || deliver_sent(h, WM_CREATE, 0, lp) == -1) {
    DestroyWindow(h);
    return nullptr;
  }
  if (!c.parent) {
    open_window_channel();
    // Coming after WM_CREATE, the record carries the style and title its handler left. If the
    // handler destroyed the window, publish_window finds nothing to write and removes the record
    // instead.
    publish_window(h);
  }
  return h;
}

}  // namespace

LRESULT call_procedure(HWND h, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The procedure is copied under the lock and called after its release, so it can use API
  // functions that take the dispatcher lock. A handle without a window gives 0.
  WNDPROC proc = nullptr;
  {
    auto lock = kernel::lock_dispatcher();
    if (auto w = find_window(h, lock)) proc = w->proc;
  }
  return proc ? proc(h, msg, wparam, lparam) : 0;
}

}  // namespace winplat::user

namespace u = winplat::user;
namespace k = winplat::kernel;

WINBASEAPI HWND WINAPI CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X,
                                       int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                                       HINSTANCE hInstance, LPVOID lpParam) {
  return winplat::edge::call("CreateWindowExW", nullptr, [&] {
    u::Creation c{dwExStyle, lpClassName, lpWindowName, dwStyle, hWndParent, hMenu, hInstance};
    return u::create_window(c, X, Y, nWidth, nHeight, lpParam);
  });
}

WINBASEAPI BOOL WINAPI DestroyWindow(HWND hWnd) {
  return winplat::edge::call("DestroyWindow", FALSE, [&]() -> BOOL {
    {
      auto lock = k::lock_dispatcher();
      auto w = u::find_window(hWnd, lock);
      if (!w) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
      if (w->tid != k::current_thread_id()) return u::fail(ERROR_ACCESS_DENIED);
      // Test and mark happen under one lock, so a second call, such as one from a WM_DESTROY
      // handler, returns TRUE without starting the teardown again.
      if (w->destroying) return TRUE;
      w->destroying = true;
    }
    u::destroy_tree(hWnd);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI IsWindow(HWND hWnd) {
  return winplat::edge::call("IsWindow", FALSE, [&]() -> BOOL {
    {
      auto lock = k::lock_dispatcher();
      if (u::find_window(hWnd, lock)) return TRUE;
    }
    return u::foreign_window(hWnd) ? TRUE : FALSE;
  });
}

WINBASEAPI LRESULT WINAPI CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::always("CallWindowProcW", 0, [&]() -> LRESULT {
  return lpPrevWndFunc ? lpPrevWndFunc(hWnd, Msg, wParam, lParam) : 0;
  });
}

WINBASEAPI DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
  return winplat::edge::call("GetWindowThreadProcessId", 0, [&]() -> DWORD {
    {
      // Windows of this process are answered from memory. Only when that fails, and with the lock
      // released, is the published record read; if both fail, *lpdwProcessId is left untouched.
      auto lock = k::lock_dispatcher();
      if (auto w = u::find_window(hWnd, lock)) {
        if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
        return w->tid;
      }
    }
    auto foreign = u::foreign_window(hWnd);
    if (!foreign) return static_cast<DWORD>(u::fail(ERROR_INVALID_WINDOW_HANDLE));
    if (lpdwProcessId) *lpdwProcessId = static_cast<DWORD>(foreign->process.pid);
    return foreign->tid;
  });
}
