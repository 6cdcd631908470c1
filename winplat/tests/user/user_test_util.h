// Windows for the tests: a class whose procedure hands each message to a function the test gives, and
// a thread that owns windows and reads its queue.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <thread>

namespace user_test {

// Generous bound for waits that must end; never reached when the code is right.
constexpr DWORD kLong = 30000;

using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

inline LRESULT CALLBACK test_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lp);
    SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  if (auto* handler = reinterpret_cast<Handler*>(GetWindowLongPtrW(h, GWLP_USERDATA))) {
    if (*handler) {
      if (auto r = (*handler)(h, msg, wp, lp)) return *r;
    }
  }
  return DefWindowProcW(h, msg, wp, lp);
}

constexpr char16_t kClass[] = u"Orbell.TestWindow";

inline void register_test_class() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = &test_proc;
  wc.cbWndExtra = 16;
  wc.lpszClassName = kClass;
  if (!RegisterClassExW(&wc)) {
    ASSERT_EQ(GetLastError(), DWORD{ERROR_CLASS_ALREADY_EXISTS});
  }
}

// A hidden window (message-only unless parent is NULL) whose messages go to *handler.
inline HWND make_window(Handler* handler, HWND parent = HWND_MESSAGE, LPCWSTR title = u"") {
  register_test_class();
  return CreateWindowExW(0, kClass, title, 0, 0, 0, 0, 0, parent, nullptr, nullptr, handler);
}

// Runs until WM_QUIT; GetMessage's result for anything else is a failure.
inline int pump() {
  MSG m;
  BOOL r;
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) DispatchMessageW(&m);
  return r == 0 ? static_cast<int>(m.wParam) : -1;
}

struct Event {
  HANDLE h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Event() { CloseHandle(h); }
  void set() const { SetEvent(h); }
  bool wait() const { return WaitForSingleObject(h, kLong) == WAIT_OBJECT_0; }
};

// A thread that makes a window with `handler`, reports it, then runs `body` (by default: the message
// loop). The window handle is known once started() returns.
class Owner {
 public:
  explicit Owner(Handler* handler, std::function<void(HWND)> body = {}) {
    thread_ = std::thread([this, handler, body] {
      tid_ = GetCurrentThreadId();
      hwnd_ = make_window(handler);
      made_.set();
      if (body)
        body(hwnd_);
      else
        exit_code_ = pump();
    });
    EXPECT_TRUE(made_.wait());
  }
  ~Owner() {
    if (thread_.joinable()) {
      PostThreadMessageW(tid_, WM_QUIT, 0, 0);
      thread_.join();
    }
  }
  void join() { thread_.join(); }
  HWND hwnd() const { return hwnd_; }
  DWORD tid() const { return tid_; }
  int exit_code() const { return exit_code_; }

 private:
  std::thread thread_;
  Event made_;
  HWND hwnd_ = nullptr;
  DWORD tid_ = 0;
  int exit_code_ = -2;
};

}  // namespace user_test
