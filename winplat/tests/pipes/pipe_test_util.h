// Helpers for the pipe tests: making both ends, sending and receiving whole messages, threads, and the
// child-process checks that report the first failed step as the exit code.
#pragma once
#include "testkit/security.h"
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testkit/machine_test.h"

namespace pipe_test {

// Generous bound for waits that must succeed; a broken implementation fails instead of hanging.
constexpr DWORD kLong = 20000;

constexpr DWORD kMessageDuplex = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT;

inline HANDLE server(const char16_t* name, DWORD instances = 1, DWORD pipe_mode = kMessageDuplex,
                     DWORD open_mode = PIPE_ACCESS_DUPLEX, SECURITY_ATTRIBUTES* sa = nullptr, DWORD timeout = 0) {
  return CreateNamedPipeW(name, open_mode, pipe_mode, instances, 4096, 4096, timeout, sa);
}

inline HANDLE client(const char16_t* name, DWORD access = GENERIC_READ | GENERIC_WRITE, DWORD flags = 0) {
  return CreateFileW(name, access, 0, nullptr, OPEN_EXISTING, flags, nullptr);
}

// A client switched to message read mode, as a message protocol's client opens it.
inline HANDLE message_client(const char16_t* name, DWORD flags = 0) {
  HANDLE h = client(name, GENERIC_READ | GENERIC_WRITE, flags);
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (h != INVALID_HANDLE_VALUE && !SetNamedPipeHandleState(h, &mode, nullptr, nullptr)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

inline bool send(HANDLE h, const std::string& text) {
  DWORD n = 0;
  return WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) && n == text.size();
}

// One whole message (reads on through ERROR_MORE_DATA); nullopt-like "\x01fail" on a failed read.
inline std::string receive(HANDLE h, DWORD chunk = 4096) {
  std::string out;
  for (;;) {
    std::vector<char> buf(chunk);
    DWORD n = 0;
    BOOL ok = ReadFile(h, buf.data(), chunk, &n, nullptr);
    out.append(buf.data(), n);
    if (ok) return out;
    if (GetLastError() != ERROR_MORE_DATA)
      return "\x01"
             "fail " +
             std::to_string(GetLastError());
  }
}

inline DWORD WINAPI run_function(LPVOID p) {
  std::unique_ptr<std::function<DWORD()>> body(static_cast<std::function<DWORD()>*>(p));
  return (*body)();
}

inline HANDLE start_thread(std::function<DWORD()> body) {
  auto* p = new std::function<DWORD()>(std::move(body));
  HANDLE h = CreateThread(nullptr, 0, run_function, p, 0, nullptr);
  if (!h) delete p;
  return h;
}

inline DWORD join(HANDLE thread) {
  EXPECT_EQ(WaitForSingleObject(thread, kLong), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(thread, &code));
  CloseHandle(thread);
  return code;
}

using testkit::ScopedEnv;

}  // namespace pipe_test

// In a child body: the step number becomes the exit code when the check fails.
#define CHILD_CHECK(step, cond) \
  do {                          \
    if (!(cond)) return (step); \
  } while (0)
