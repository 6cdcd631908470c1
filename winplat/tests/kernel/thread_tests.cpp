// Threads: exit codes, suspended start, identity, priorities, thread hooks.
#include <gtest/gtest.h>
#include <process.h>
#include <unistd.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/kernel_control.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "base/thread_hooks.h"
#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;

class ThreadTest : public testkit::MachineTest {};

DWORD WINAPI return_parameter(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<uintptr_t>(p)); }
DWORD WINAPI exit_with_parameter(LPVOID p) { ExitThread(static_cast<DWORD>(reinterpret_cast<uintptr_t>(p))); }
unsigned __stdcall crt_return(void* p) { return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p)); }
unsigned __stdcall crt_end(void* p) { _endthreadex(static_cast<unsigned>(reinterpret_cast<uintptr_t>(p))); }

LPVOID arg(uintptr_t v) { return reinterpret_cast<LPVOID>(v); }

TEST_F(ThreadTest, ExitCodeComesFromReturnOrExit) {
  struct Case {
    const char* label;
    HANDLE (*start)(DWORD code, DWORD* id);
  } cases[] = {
      {"return", [](DWORD c, DWORD* id) { return CreateThread(nullptr, 0, return_parameter, arg(c), 0, id); }},
      {"ExitThread", [](DWORD c, DWORD* id) { return CreateThread(nullptr, 0, exit_with_parameter, arg(c), 0, id); }},
      {"_beginthreadex return",
       [](DWORD c, DWORD* id) {
         unsigned tid = 0;
         auto h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crt_return, arg(c), 0, &tid));
         *id = tid;
         return h;
       }},
      {"_endthreadex",
       [](DWORD c, DWORD* id) {
         unsigned tid = 0;
         auto h = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crt_end, arg(c), 0, &tid));
         *id = tid;
         return h;
       }},
  };
  DWORD code = 3;
  for (const auto& c : cases) {
    DWORD id = 0;
    HANDLE h = c.start(++code, &id);
    ASSERT_NE(h, nullptr) << c.label;
    EXPECT_NE(id, 0u) << c.label;
    EXPECT_EQ(WaitForSingleObject(h, kLong), WAIT_OBJECT_0) << c.label;
    DWORD got = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &got)) << c.label;
    EXPECT_EQ(got, code) << c.label;
    EXPECT_EQ(GetThreadId(h), id) << c.label;
    EXPECT_TRUE(CloseHandle(h)) << c.label;
  }
  EXPECT_EQ(winplat::LiveThreadCount(), 0u);
}

TEST_F(ThreadTest, SuspendedThreadRunsOnlyAfterResume) {
  std::atomic<bool> ran{false};
  DWORD id = 0;
  HANDLE h = kernel_test::start(
      [&] {
        ran = true;
        return 11u;
      },
      CREATE_SUSPENDED, &id);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(h, &code));
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_EQ(SuspendThread(h), 1u);  // count 2 now
  EXPECT_EQ(ResumeThread(h), 2u);
  EXPECT_FALSE(ran.load());
  EXPECT_EQ(ResumeThread(h), 1u);
  EXPECT_EQ(kernel_test::join(h), 11u);
  EXPECT_TRUE(ran.load());
}

TEST_F(ThreadTest, ResumingARunningThreadReportsZero) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE h = kernel_test::start([&] { return WaitForSingleObject(go, kLong); });
  EXPECT_EQ(ResumeThread(h), 0u);
  SetEvent(go);
  EXPECT_EQ(kernel_test::join(h), WAIT_OBJECT_0);
  CloseHandle(go);
}

TEST_F(ThreadTest, IdentityOfThreadsAndProcess) {
  EXPECT_EQ(GetCurrentThread(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2)));
  EXPECT_EQ(GetCurrentProcess(), reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)));
  EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
  DWORD main_id = GetCurrentThreadId();
  EXPECT_NE(main_id, 0u);
  EXPECT_EQ(main_id % 4, 0u);
  EXPECT_EQ(GetCurrentThreadId(), main_id);
  EXPECT_EQ(GetThreadId(GetCurrentThread()), main_id);

  std::set<DWORD> ids{main_id};
  std::vector<HANDLE> threads;
  std::vector<DWORD> reported(4), seen(4);
  for (int i = 0; i < 4; ++i)
    threads.push_back(kernel_test::start([&, i] {
      seen[i] = GetCurrentThreadId();
      return GetCurrentThreadId() == GetThreadId(GetCurrentThread()) ? 0u : 1u;
    }, 0, &reported[i]));
  for (HANDLE t : threads) EXPECT_EQ(kernel_test::join(t), 0u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(seen[i], reported[i]);
    EXPECT_EQ(seen[i] % 4, 0u);
    ids.insert(seen[i]);
  }
  EXPECT_EQ(ids.size(), 5u);
  DWORD host_id = 0;
  std::thread([&] { host_id = GetCurrentThreadId(); }).join();
  EXPECT_EQ(host_id % 4, 0u);
  EXPECT_FALSE(ids.count(host_id));
}

TEST_F(ThreadTest, OpenThreadGivesAWaitableHandle) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DWORD id = 0;
  HANDLE h = kernel_test::start([&] { return WaitForSingleObject(go, kLong); }, 0, &id);
  HANDLE opened = OpenThread(SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, id);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(GetThreadId(opened), id);
  SetEvent(go);
  EXPECT_EQ(WaitForSingleObject(opened, kLong), WAIT_OBJECT_0);
  CloseHandle(opened);
  kernel_test::join(h);
  SetLastError(0);
  EXPECT_EQ(OpenThread(SYNCHRONIZE, FALSE, 2), nullptr);  // ids are multiples of 4
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  CloseHandle(go);
}

TEST_F(ThreadTest, PrioritiesAreKept) {
  HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE h = kernel_test::start([&] { return WaitForSingleObject(go, kLong); });
  EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
  for (int p : {THREAD_PRIORITY_IDLE, THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL,
                THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                THREAD_PRIORITY_NORMAL}) {
    EXPECT_TRUE(SetThreadPriority(h, p)) << p;
    EXPECT_EQ(GetThreadPriority(h), p);
  }
  for (int p : {3, -3, 14}) {
    SetLastError(0);
    EXPECT_FALSE(SetThreadPriority(h, p)) << p;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
  EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
  EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
  SetEvent(go);
  kernel_test::join(h);
  CloseHandle(go);
}

TEST_F(ThreadTest, BadHandlesAndRefusedCalls) {
  HANDLE bogus = reinterpret_cast<HANDLE>(uintptr_t{0x7ff0});
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  for (HANDLE h : {bogus, event}) {
    DWORD code = 0;
    SetLastError(0);
    EXPECT_FALSE(GetExitCodeThread(h, &code));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(ResumeThread(h), static_cast<DWORD>(-1));
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_ERROR_RETURN);
    EXPECT_EQ(GetThreadId(h), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  CloseHandle(event);
  SetLastError(0);
  EXPECT_FALSE(TerminateThread(GetCurrentThread(), 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  EXPECT_EQ(CreateThread(nullptr, 0, nullptr, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  winplat::FailNext("CreateThread", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(CreateThread(nullptr, 0, return_parameter, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
}

// What the module loader relies on for DLL_THREAD_ATTACH/DETACH.
struct HookLog {
  std::mutex lock;
  std::vector<std::pair<bool, DWORD>> events;  // (attach, thread id)
};
HookLog& hook_log() {
  static HookLog log;
  return log;
}
void record_hook(bool attach) {
  std::lock_guard guard(hook_log().lock);
  hook_log().events.emplace_back(attach, GetCurrentThreadId());
}

TEST_F(ThreadTest, ThreadHooksSurroundTheStartRoutine) {
  static const bool registered = (winplat::add_thread_hook(record_hook), true);
  ASSERT_TRUE(registered);
  hook_log().events.clear();
  std::atomic<size_t> attaches_seen_at_start{0};
  DWORD id = 0;
  HANDLE h = kernel_test::start(
      [&] {
        std::lock_guard guard(hook_log().lock);
        attaches_seen_at_start = hook_log().events.size();
        return 0u;
      },
      0, &id);
  kernel_test::join(h);
  HANDLE exits = CreateThread(nullptr, 0, exit_with_parameter, arg(1), 0, nullptr);
  DWORD exit_id = GetThreadId(exits);
  kernel_test::join(exits);
  std::lock_guard guard(hook_log().lock);
  std::vector<std::pair<bool, DWORD>> expected = {{true, id}, {false, id}, {true, exit_id}, {false, exit_id}};
  EXPECT_EQ(hook_log().events, expected);
  EXPECT_EQ(attaches_seen_at_start.load(), 1u);
}

}  // namespace
