// Input for the scripted user: who may take it, posting it, and the input mark behind it.
#include "user/robot/user_input.h"

#include <winplat/ui_robot_control.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/utf16.h"

namespace winplat::robot {
namespace {

constexpr UINT kReadMs = 5000;


}  // namespace

HWND root_of(HWND h) {
  HWND root = GetAncestor(h, GA_ROOT);
  return root ? root : h;
}

LRESULT ask(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(h, msg, wp, lp, SMTO_ABORTIFHUNG, kReadMs, &result)) return 0;
  return static_cast<LRESULT>(result);
}

std::u16string class_of(HWND h) {
  char16_t name[64] = {};
  GetClassNameW(h, name, 64);
  return name;
}

bool is_class(HWND h, std::u16string_view name) { return equal_nocase(class_of(h), name); }

RECT client_of(HWND h) {
  RECT r{};
  GetClientRect(h, &r);
  return r;
}

std::string refusal(HWND control) {
  if (!control || !IsWindow(control)) return "the control does not exist";
  HWND dialog = root_of(control);
  if (!IsWindowEnabled(dialog)) return "the dialog is under a modal child";
  if (!IsWindowVisible(control)) return "the control is hidden";
  if (!IsWindowEnabled(control)) return "the control is disabled";
  return {};
}

// On the window's own thread (a dialog rule's steps run there) the input goes as its modal loop would
// take it: keys to the dialog manager first, then to the window.
std::string deliver_here(HWND target, std::initializer_list<MSG> messages) {
  for (MSG m : messages) {
    if (!IsWindow(target)) return {};
    m.hwnd = target;
    bool key = m.message == WM_KEYDOWN || m.message == WM_KEYUP || m.message == WM_CHAR;
    if (key && IsDialogMessageW(root_of(target), &m)) continue;
    DispatchMessageW(&m);
  }
  return {};
}

// The mark goes to a built-in control of the same thread: the target, or the first control inside it
// (a dialog, such as a property page, takes no mark itself).
HWND mark_carrier(HWND target) {
  if ((GetWindowLongPtrW(target, GWL_STYLE) & WS_CHILD) && !is_class(target, u"#32770")) return target;
  for (HWND c = GetWindow(target, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (HWND found = mark_carrier(c)) return found;
  return nullptr;
}

std::string post_input(HWND target, std::initializer_list<MSG> messages) {
  static std::atomic<LPARAM> next_token{1};
  if (GetWindowThreadProcessId(target, nullptr) == GetCurrentThreadId()) return deliver_here(target, messages);
  bool first = true;
  for (MSG m : messages) {
    if (!PostMessageW(target, m.message, m.wParam, m.lParam)) {
      if (!first && !IsWindow(target)) return {};  // what came before closed the window
      return "the input could not be posted (error " + std::to_string(GetLastError()) + ")";
    }
    first = false;
  }
  HWND marked = mark_carrier(target);
  LPARAM token = next_token++;
  if (!marked || !PostMessageW(marked, kInputMarkMessage, 0, token)) return {};
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kUserInputWaitMs);
  while (!InputMarkSeen(token)) {
    if (!IsWindow(marked)) return {};  // the input closed the window
    if (std::chrono::steady_clock::now() >= until)
      return "the control's thread did not take the input within " + std::to_string(kUserInputWaitMs) + " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return {};
}

std::string click_at(HWND control, POINT p) {
  return post_input(control, {at(WM_LBUTTONDOWN, MK_LBUTTON, p), at(WM_LBUTTONUP, 0, p)});
}

}  // namespace winplat::robot
