// The scripted user on popup menus: finding the one shown, reading its commands, answering it.
#include <gtest/gtest.h>
#include <winplat/dialog_control.h>
#include <winplat/ui_robot_control.h>

#include <chrono>
#include <thread>

#include "testkit/scripted_user.h"

namespace testkit {
namespace {

std::optional<winplat::ShownDialog> open_menu() {
  for (const auto& d : winplat::OpenModalDialogs())
    if (d.kind == "menu" && IsWindow(d.hwnd)) return d;
  return std::nullopt;
}

bool answered(const std::string& why, const char* action) {
  if (why.empty()) return true;
  ADD_FAILURE() << action << ": " << why;
  return false;
}

}  // namespace

PopupMenu PopupMenu::WaitFor(DWORD ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (auto d = open_menu()) return PopupMenu(d->hwnd);
    if (std::chrono::steady_clock::now() >= until) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ADD_FAILURE() << "no popup menu showed within " << ms << " ms";
  return PopupMenu();
}

bool PopupMenu::NoneOpen() { return !open_menu(); }

std::vector<std::u16string> PopupMenu::Items() const {
  std::vector<std::u16string> out;
  for (const auto& d : winplat::OpenModalDialogs()) {
    if (d.hwnd != hwnd_) continue;
    size_t from = 0;
    while (from <= d.text.size() && !d.text.empty()) {
      size_t end = d.text.find(u'\n', from);
      if (end == std::u16string::npos) end = d.text.size();
      out.push_back(d.text.substr(from, end - from));
      from = end + 1;
    }
  }
  return out;
}

bool PopupMenu::Pick(UINT command) {
  return answered(hwnd_ ? winplat::UserPickMenuItem(hwnd_, command) : "no menu", "pick from the menu");
}

bool PopupMenu::Dismiss() { return answered(hwnd_ ? winplat::UserDismissMenu(hwnd_) : "no menu", "dismiss the menu"); }

}  // namespace testkit
