// Window classes: registered per process, found by name (without case) or atom.
#include "base/api_edge.h"
#include "base/utf16.h"
#include "user/api_edge.h"
#include "user/controls/control_classes.h"
#include "user/menus.h"
#include "user/user_state.h"
#include "user/window_lookup.h"

namespace winplat::user {

namespace {

// An atom travels in the pointer value itself, so is_atom is asked first; only a real string may
// reach wview, which reads through the pointer.
bool named(const WindowClass& c, LPCWSTR name) {
  return is_atom(name) ? c.atom == atom_of(name) : equal_nocase(c.name, wview(name));
}

std::shared_ptr<WindowClass> system_class(const char16_t* name, ATOM atom, WNDPROC proc, int extra, UINT style) {
  auto c = std::make_shared<WindowClass>();
  c->name = name;
  c->atom = atom;
  c->proc = proc;
  c->wnd_extra = extra;
  c->style = style;
  c->system = true;
  return c;
}

// The controls' classes and the dialog class, made on first use.
const std::vector<std::shared_ptr<WindowClass>>& system_classes(DispatcherLock& lock) {
  auto& s = state(lock);
  // An empty list means not built yet, so the classes are made once and later calls return the
  // same list. The caller's dispatcher lock covers both the test and the filling.
  if (s.system_classes.empty()) {
    // Only a spec whose atom is 0 draws from this counter: the first such spec gets 0xC100, the
    // second 0xC101, while a spec with its own atom keeps it and leaves the counter alone.
    ATOM next = 0xC100;  // classes without a template ordinal
    for (const auto& spec : controls::builtin_classes())
      s.system_classes.push_back(
          system_class(spec.name, spec.atom ? spec.atom : next++, spec.proc, spec.wnd_extra, spec.style));
    s.system_classes.push_back(system_class(u"#32770", 0x8002, &DefDlgProcW, DLGWINDOWEXTRA, 0));
    s.system_classes.push_back(system_class(u"#32768", 0x8000, &popup_menu_proc, 0, 0));
  }
  return s.system_classes;
}

}  // namespace

std::shared_ptr<WindowClass> find_class(LPCWSTR name, DispatcherLock& lock) {
  if (!name) return nullptr;
  // Registered classes are searched before the system ones, so a program's class with the name of
  // a built-in control hides that control's class for later lookups.
  for (auto& c : state(lock).classes)
    if (named(*c, name)) return c;
  for (auto& c : system_classes(lock))
    if (named(*c, name)) return c;
  return nullptr;
}

namespace {

ATOM register_class(const WNDCLASSEXW& wc) {
  // The order of the tests matters: null and atom are ruled out before wview reads the name. A
  // name of 1 to 255 UTF-16 units passes.
  if (!wc.lpszClassName || !wc.lpfnWndProc || wc.cbWndExtra < 0 || wc.cbClsExtra < 0 || is_atom(wc.lpszClassName) ||
      wview(wc.lpszClassName).empty() || wview(wc.lpszClassName).size() > 255)
    return static_cast<ATOM>(fail(ERROR_INVALID_PARAMETER));
  auto lock = kernel::lock_dispatcher();
  // Only registered classes count as duplicates here, so a system class's name may be registered
  // again.
  for (auto& c : state(lock).classes)
    if (named(*c, wc.lpszClassName)) return static_cast<ATOM>(fail(ERROR_CLASS_ALREADY_EXISTS));
  auto& s = state(lock);
  auto c = std::make_shared<WindowClass>();
  c->name = std::u16string(wview(wc.lpszClassName));
  c->atom = s.next_atom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->wnd_extra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  s.classes.push_back(c);
  return c->atom;
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* lpWndClass) {
  return winplat::edge::call("RegisterClassExW", 0, [&]() -> ATOM {
    if (!lpWndClass || lpWndClass->cbSize != sizeof(WNDCLASSEXW))
      return static_cast<ATOM>(u::fail(ERROR_INVALID_PARAMETER));
    return u::register_class(*lpWndClass);
  });
}

WINBASEAPI ATOM WINAPI RegisterClassW(const WNDCLASSW* lpWndClass) {
  return winplat::edge::call("RegisterClassW", 0, [&]() -> ATOM {
    if (!lpWndClass) return static_cast<ATOM>(u::fail(ERROR_INVALID_PARAMETER));
    // The extended form adds its own size in front and a null small icon at the end, so both entry
    // points share the checks in register_class.
    WNDCLASSEXW wc{sizeof(WNDCLASSEXW),      lpWndClass->style,         lpWndClass->lpfnWndProc,
                   lpWndClass->cbClsExtra,   lpWndClass->cbWndExtra,    lpWndClass->hInstance,
                   lpWndClass->hIcon,        lpWndClass->hCursor,       lpWndClass->hbrBackground,
                   lpWndClass->lpszMenuName, lpWndClass->lpszClassName, nullptr};
    return u::register_class(wc);
  });
}

WINBASEAPI BOOL WINAPI UnregisterClassW(LPCWSTR lpClassName, HINSTANCE) {
  return winplat::edge::call("UnregisterClassW", FALSE, [&]() -> BOOL {
    auto lock = winplat::kernel::lock_dispatcher();
    auto c = u::find_class(lpClassName, lock);
    // A system class is reported as missing. Where a registered class hides one, find_class
    // returns the registered class, and removing it brings the system class back into view.
    if (!c || c->system) return u::fail(ERROR_CLASS_DOES_NOT_EXIST);
    // insert_window raises this count and remove_window lowers it, so the class stays registered
    // until its last window is gone.
    if (c->windows) return u::fail(ERROR_CLASS_HAS_WINDOWS);
    std::erase(u::state(lock).classes, c);
    return TRUE;
  });
}
