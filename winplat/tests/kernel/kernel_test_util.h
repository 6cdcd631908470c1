// Small helpers for the kernel tests: threads that run a lambda, and waiting for a waiter to block.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/kernel_control.h>

#include <functional>
#include <memory>

namespace kernel_test {

// Generous bound for waits that must succeed; a broken implementation fails instead of hanging.
constexpr DWORD kLong = 20000;

inline DWORD WINAPI run_function(LPVOID p) {
  std::unique_ptr<std::function<DWORD()>> body(static_cast<std::function<DWORD()>*>(p));
  return (*body)();
}

// Starts a thread running body; its handle.
inline HANDLE start(std::function<DWORD()> body, DWORD flags = 0, DWORD* id = nullptr) {
  auto* p = new std::function<DWORD()>(std::move(body));
  HANDLE h = CreateThread(nullptr, 0, run_function, p, flags, id);
  if (!h) delete p;
  return h;
}

// Waits for the thread and closes its handle; its exit code.
inline DWORD join(HANDLE thread) {
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  CloseHandle(thread);
  return code;
}

// Until n threads are blocked waiting on h (bounded).
inline bool until_blocked(HANDLE h, size_t n) {
  for (int i = 0; i < 20000; ++i) {
    if (winplat::BlockedWaiterCount(h) >= n) return true;
    if (i < 100) SwitchToThread();
    else WaitForSingleObject(GetCurrentThread(), 1);  // a 1 ms pause: the current thread never signals
  }
  return false;
}

}  // namespace kernel_test
