// The right mouse button and popup menus, for the scripted user: a right click on a control or at a
// point of a dialog (the window under it takes it: hidden windows, statics without SS_NOTIFY and group
// boxes let it through, a disabled window leaves it to its parent), and picking from or closing the
// popup menu shown.
#include <winplat/ui_robot_control.h>

#include <chrono>
#include <string>
#include <thread>

#include "base/api_edge.h"
#include "user/menus.h"
#include "user/robot/user_input.h"

namespace winplat::robot {
namespace {

constexpr DWORD kSsNotify = 0x0100, kBsTypeMask = 0x000F, kBsGroupBox = 0x0007;

// A window a click passes through to what lies beneath.
bool transparent(HWND h) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
  if (is_class(h, u"Static")) return !(style & kSsNotify);
  return is_class(h, u"Button") && (style & kBsTypeMask) == kBsGroupBox;
}

bool contains(HWND h, POINT p) {
  RECT r{};
  GetWindowRect(h, &r);
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The window a click at the screen point reaches, searching down from `root`.
HWND window_at(HWND root, POINT p) {
  HWND at = root;
  for (int depth = 0; depth < 32; ++depth) {
    HWND next = nullptr;
    for (HWND c = GetWindow(at, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
      if ((GetWindowLongPtrW(c, GWL_STYLE) & WS_VISIBLE) && contains(c, p) && !transparent(c)) {
        next = c;
        break;
      }
    if (!next || !IsWindowEnabled(next)) return at;
    at = next;
  }
  return at;
}

std::string right_click(HWND target, POINT screen) {
  POINT client = screen;
  ScreenToClient(target, &client);
  return post_input(target, {at(WM_RBUTTONDOWN, MK_RBUTTON, client), at(WM_RBUTTONUP, 0, client)});
}

std::string right_click_at(HWND window, POINT screen) {
  if (!window || !IsWindow(window)) return "the window does not exist";
  HWND root = root_of(window);
  if (!IsWindowEnabled(root)) return "the dialog is under a modal child";
  if (!IsWindowVisible(window)) return "the window is hidden";
  if (!contains(root, screen)) return "the point is outside the window";
  return right_click(window_at(root, screen), screen);
}

// Ends a popup menu with `message`, then waits for it to close and for its owner's thread to go on.
std::string end_menu(HWND popup, UINT message, WPARAM wp) {
  HWND owner = GetWindow(popup, GW_OWNER);
  if (!PostMessageW(popup, message, wp, 0)) return "the menu is not open";
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUserInputWaitMs);
  while (IsWindow(popup)) {
    if (std::chrono::steady_clock::now() >= until) return "the menu did not close";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  HWND carrier = owner && IsWindow(owner) ? mark_carrier(owner) : nullptr;
  return carrier ? post_input(carrier, {}) : std::string();
}

std::string pick(HWND popup, UINT command) {
  HMENU menu = user::popup_menu_of(popup);
  if (!menu) return "the window is no popup menu";
  UINT state = GetMenuState(menu, command, MF_BYCOMMAND);
  if (state == UINT(-1) || (state & (MF_POPUP | MF_SEPARATOR))) return "the menu has no command " + std::to_string(command);
  if (state & (MF_GRAYED | MF_DISABLED)) return "the menu's command is greyed";
  return end_menu(popup, WM_COMMAND, command);
}

std::string dismiss(HWND popup) {
  if (!user::popup_menu_of(popup)) return "the window is no popup menu";
  return end_menu(popup, user::kCancelMode, 0);
}

}  // namespace
}  // namespace winplat::robot

namespace winplat {

namespace r = robot;

std::string UserRightClick(HWND control) {
  return r::action("UserRightClick", [&]() -> std::string {
    if (auto why = r::refusal(control); !why.empty()) return why;
    RECT rect{};
    GetWindowRect(control, &rect);
    return r::right_click(control, r::centre(rect));
  });
}

std::string UserRightClickAt(HWND window, POINT screen) {
  return r::action("UserRightClickAt", [&] { return r::right_click_at(window, screen); });
}

std::string UserPickMenuItem(HWND popup, UINT command) {
  return r::action("UserPickMenuItem", [&] { return r::pick(popup, command); });
}

std::string UserDismissMenu(HWND popup) { return r::action("UserDismissMenu", [&] { return r::dismiss(popup); }); }

}  // namespace winplat
