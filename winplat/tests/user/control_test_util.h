// Controls for the tests: a top-level parent that records what its controls tell it (WM_COMMAND,
// WM_NOTIFY, scroll and draw-item messages), and children made on the test's own thread.
#pragma once
#include <commctrl.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "user_test_util.h"

namespace control_test {

// What the parent heard, in order.
struct Heard {
  UINT msg;
  int id;      // WM_COMMAND / WM_NOTIFY / WM_DRAWITEM: the control's id
  int code;    // WM_COMMAND: the notification; WM_NOTIFY: NMHDR code; scrolls: LOWORD(wParam)
  int value;   // scrolls: HIWORD(wParam)
  HWND from;
  bool operator==(const Heard&) const = default;
};

class ControlTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    testkit::MachineTest::SetUp();
    handler_ = [this](HWND, UINT msg, WPARAM wp, LPARAM lp) -> std::optional<LRESULT> { return hear(msg, wp, lp); };
    parent_ = user_test::make_window(&handler_, nullptr, u"Parent");
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    testkit::MachineTest::TearDown();
  }

  HWND child(LPCWSTR cls, DWORD style, LPCWSTR text = u"", int id = 100, int cx = 100, int cy = 20) {
    HWND h = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, cx, cy, parent_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    EXPECT_NE(h, nullptr);
    return h;
  }

  static std::u16string text(HWND h) {
    char16_t buffer[256] = {};
    GetWindowTextW(h, buffer, 256);
    return buffer;
  }

  static LRESULT click(HWND h, int x = 5, int y = 5) {
    SendMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    return SendMessageW(h, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  static void key(HWND h, WPARAM vk) {
    SendMessageW(h, WM_KEYDOWN, vk, 1);
    SendMessageW(h, WM_KEYUP, vk, 0xC0000001);
  }
  static void type(HWND h, std::u16string_view chars) {
    for (char16_t c : chars) SendMessageW(h, WM_CHAR, c, 1);
  }

  // Every message of these kinds the parent heard since the last call.
  std::vector<Heard> take() { return std::exchange(heard_, {}); }
  std::vector<int> codes() {
    std::vector<int> out;
    for (const Heard& h : take()) out.push_back(h.code);
    return out;
  }

  static Heard command(int id, int code, HWND from) { return Heard{WM_COMMAND, id, code, 0, from}; }
  static Heard notice(int id, UINT code, HWND from) { return Heard{WM_NOTIFY, id, static_cast<int>(code), 0, from}; }

  HWND parent_ = nullptr;
  // WM_NOTIFY answer the parent gives (per code); WM_DRAWITEM records go to `drawn_`.
  std::function<LRESULT(const NMHDR&)> on_notify_;
  std::vector<DRAWITEMSTRUCT> drawn_;

 private:
  std::optional<LRESULT> hear(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
      case WM_COMMAND:
        heard_.push_back({msg, LOWORD(wp), HIWORD(wp), 0, reinterpret_cast<HWND>(lp)});
        return 0;
      case WM_NOTIFY: {
        const auto& hdr = *reinterpret_cast<const NMHDR*>(lp);
        heard_.push_back({msg, static_cast<int>(hdr.idFrom), static_cast<int>(hdr.code), 0, hdr.hwndFrom});
        return on_notify_ ? on_notify_(hdr) : 0;
      }
      case WM_HSCROLL:
      case WM_VSCROLL:
        heard_.push_back({msg, 0, LOWORD(wp), static_cast<short>(HIWORD(wp)), reinterpret_cast<HWND>(lp)});
        return 0;
      case WM_DRAWITEM:
        drawn_.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
      default:
        return std::nullopt;
    }
  }

  user_test::Handler handler_;
  std::vector<Heard> heard_;
};

}  // namespace control_test
