// Critical sections, SRW locks, condition variables, one-time initialisation and interlocked operations.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <vector>

#include "base/clock.h"
#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

using kernel_test::kLong;

class LocksTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::clock::set_scale(1);
    MachineTest::TearDown();
  }
};

// Runs body on n threads at once and waits for all of them.
template <class Body>
void on_threads(int n, Body body) {
  std::vector<HANDLE> threads;
  for (int i = 0; i < n; ++i) threads.push_back(kernel_test::start([&] {
    body();
    return 0u;
  }));
  for (HANDLE t : threads) kernel_test::join(t);
}

TEST_F(LocksTest, CriticalSectionIsRecursiveAndKeepsItsFields) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EXPECT_EQ(cs.LockCount, -1);
  EnterCriticalSection(&cs);
  EXPECT_TRUE(TryEnterCriticalSection(&cs));
  EnterCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 3);
  EXPECT_EQ(cs.OwningThread, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(GetCurrentThreadId())));
  HANDLE t = kernel_test::start([&] { return TryEnterCriticalSection(&cs) ? 1u : 0u; });
  EXPECT_EQ(kernel_test::join(t), 0u);
  for (int i = 0; i < 3; ++i) LeaveCriticalSection(&cs);
  EXPECT_EQ(cs.RecursionCount, 0);
  EXPECT_EQ(cs.OwningThread, nullptr);
  t = kernel_test::start([&] {
    BOOL got = TryEnterCriticalSection(&cs);
    if (got) LeaveCriticalSection(&cs);
    return got ? 0u : 1u;
  });
  EXPECT_EQ(kernel_test::join(t), 0u);
  DeleteCriticalSection(&cs);

  EXPECT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
  EXPECT_EQ(cs.SpinCount, 4000u);
  EXPECT_EQ(SetCriticalSectionSpinCount(&cs, 100), 4000u);
  DeleteCriticalSection(&cs);
  EXPECT_TRUE(InitializeCriticalSectionEx(&cs, 0, CRITICAL_SECTION_NO_DEBUG_INFO));
  DeleteCriticalSection(&cs);
}

TEST_F(LocksTest, LocksExcludeEachOther) {
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  SRWLOCK srw = SRWLOCK_INIT;
  long cs_count = 0, srw_count = 0;
  on_threads(4, [&] {
    for (int i = 0; i < 20000; ++i) {
      EnterCriticalSection(&cs);
      ++cs_count;
      LeaveCriticalSection(&cs);
      AcquireSRWLockExclusive(&srw);
      ++srw_count;
      ReleaseSRWLockExclusive(&srw);
    }
  });
  EXPECT_EQ(cs_count, 80000);
  EXPECT_EQ(srw_count, 80000);
  DeleteCriticalSection(&cs);
}

TEST_F(LocksTest, SrwSharedAndExclusiveModes) {
  SRWLOCK lock = SRWLOCK_INIT;
  AcquireSRWLockShared(&lock);
  EXPECT_TRUE(TryAcquireSRWLockShared(&lock));
  EXPECT_FALSE(TryAcquireSRWLockExclusive(&lock));
  ReleaseSRWLockShared(&lock);
  ReleaseSRWLockShared(&lock);
  EXPECT_TRUE(TryAcquireSRWLockExclusive(&lock));
  EXPECT_FALSE(TryAcquireSRWLockShared(&lock));
  EXPECT_FALSE(TryAcquireSRWLockExclusive(&lock));
  // A writer blocked behind the exclusive owner gets the lock once it is released.
  HANDLE writer = kernel_test::start([&] {
    AcquireSRWLockExclusive(&lock);
    ReleaseSRWLockExclusive(&lock);
    return 0u;
  });
  EXPECT_EQ(WaitForSingleObject(writer, 10), WAIT_TIMEOUT);
  ReleaseSRWLockExclusive(&lock);
  kernel_test::join(writer);
  InitializeSRWLock(&lock);
  EXPECT_TRUE(TryAcquireSRWLockExclusive(&lock));
  ReleaseSRWLockExclusive(&lock);
}

TEST_F(LocksTest, ConditionVariableSleepTimesOutOnTheMachineClock) {
  winplat::clock::set_scale(1000);
  CONDITION_VARIABLE cv = CONDITION_VARIABLE_INIT;
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  EnterCriticalSection(&cs);
  EnterCriticalSection(&cs);
  SetLastError(0);
  EXPECT_FALSE(SleepConditionVariableCS(&cv, &cs, 10000));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(cs.RecursionCount, 2);  // taken again as it was
  LeaveCriticalSection(&cs);
  LeaveCriticalSection(&cs);
  DeleteCriticalSection(&cs);

  SRWLOCK srw = SRWLOCK_INIT;
  for (ULONG flags : {ULONG{0}, ULONG{CONDITION_VARIABLE_LOCKMODE_SHARED}}) {
    if (flags) AcquireSRWLockShared(&srw);
    else AcquireSRWLockExclusive(&srw);
    SetLastError(0);
    EXPECT_FALSE(SleepConditionVariableSRW(&cv, &srw, 10000, flags));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    if (flags) ReleaseSRWLockShared(&srw);
    else ReleaseSRWLockExclusive(&srw);
  }
  EXPECT_TRUE(TryAcquireSRWLockExclusive(&srw));  // every mode was given back
  ReleaseSRWLockExclusive(&srw);
}

TEST_F(LocksTest, ConditionVariableHandsOverWork) {
  CONDITION_VARIABLE cv;
  InitializeConditionVariable(&cv);
  CRITICAL_SECTION cs;
  InitializeCriticalSection(&cs);
  int queued = 0, consumed = 0;
  std::vector<HANDLE> consumers;
  for (int i = 0; i < 3; ++i)
    consumers.push_back(kernel_test::start([&] {
      EnterCriticalSection(&cs);
      while (queued == 0)
        if (!SleepConditionVariableCS(&cv, &cs, kLong)) break;
      BOOL ok = queued > 0;
      if (ok) {
        --queued;
        ++consumed;
      }
      LeaveCriticalSection(&cs);
      return ok ? 0u : 1u;
    }));
  EnterCriticalSection(&cs);
  queued = 1;
  LeaveCriticalSection(&cs);
  WakeConditionVariable(&cv);
  EnterCriticalSection(&cs);
  queued += 2;
  LeaveCriticalSection(&cs);
  WakeAllConditionVariable(&cv);
  for (HANDLE t : consumers) EXPECT_EQ(kernel_test::join(t), 0u);
  EXPECT_EQ(consumed, 3);
  DeleteCriticalSection(&cs);
}

std::atomic<int> g_init_calls{0};
BOOL WINAPI init_once_ok(PINIT_ONCE, PVOID parameter, PVOID* context) {
  ++g_init_calls;
  *context = parameter;
  return TRUE;
}
BOOL WINAPI init_once_fails(PINIT_ONCE, PVOID, PVOID*) {
  ++g_init_calls;
  return FALSE;
}

TEST_F(LocksTest, InitOnceRunsTheCallbackOnce) {
  static int target;
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  g_init_calls = 0;
  std::atomic<int> agreed{0};
  on_threads(6, [&] {
    PVOID context = nullptr;
    if (InitOnceExecuteOnce(&once, init_once_ok, &target, &context) && context == &target) ++agreed;
  });
  EXPECT_EQ(g_init_calls.load(), 1);
  EXPECT_EQ(agreed.load(), 6);

  // A failing callback leaves it uninitialised, so the next call runs again.
  INIT_ONCE failing;
  InitOnceInitialize(&failing);
  g_init_calls = 0;
  EXPECT_FALSE(InitOnceExecuteOnce(&failing, init_once_fails, nullptr, nullptr));
  EXPECT_FALSE(InitOnceExecuteOnce(&failing, init_once_fails, nullptr, nullptr));
  EXPECT_EQ(g_init_calls.load(), 2);
  PVOID context = nullptr;
  EXPECT_TRUE(InitOnceExecuteOnce(&failing, init_once_ok, &target, &context));
  EXPECT_EQ(context, &target);
}

TEST_F(LocksTest, InterlockedResultsAreTheDocumentedOnes) {
  struct Case {
    const char* label;
    LONG start;
    LONG (*op)(LONG volatile*);
    LONG result, after;
  } cases[] = {
      {"Increment", 5, [](LONG volatile* p) { return InterlockedIncrement(p); }, 6, 6},
      {"Decrement", 5, [](LONG volatile* p) { return InterlockedDecrement(p); }, 4, 4},
      {"Exchange", 5, [](LONG volatile* p) { return InterlockedExchange(p, 9); }, 5, 9},
      {"ExchangeAdd", 5, [](LONG volatile* p) { return InterlockedExchangeAdd(p, 3); }, 5, 8},
      {"Add", 5, [](LONG volatile* p) { return InterlockedAdd(p, 3); }, 8, 8},
      {"CompareExchange hit", 5, [](LONG volatile* p) { return InterlockedCompareExchange(p, 7, 5); }, 5, 7},
      {"CompareExchange miss", 5, [](LONG volatile* p) { return InterlockedCompareExchange(p, 7, 4); }, 5, 5},
      {"Or", 0x0C, [](LONG volatile* p) { return InterlockedOr(p, 0x03); }, 0x0C, 0x0F},
      {"And", 0x0C, [](LONG volatile* p) { return InterlockedAnd(p, 0x06); }, 0x0C, 0x04},
      {"Xor", 0x0C, [](LONG volatile* p) { return InterlockedXor(p, 0x06); }, 0x0C, 0x0A},
  };
  for (const auto& c : cases) {
    LONG volatile v = c.start;
    EXPECT_EQ(c.op(&v), c.result) << c.label;
    EXPECT_EQ(v, c.after) << c.label;
  }
  LONG64 volatile w = LONG64{1} << 40;
  EXPECT_EQ(InterlockedIncrement64(&w), (LONG64{1} << 40) + 1);
  EXPECT_EQ(InterlockedCompareExchange64(&w, 3, (LONG64{1} << 40) + 1), (LONG64{1} << 40) + 1);
  EXPECT_EQ(InterlockedExchangeAdd64(&w, 2), 3);
  EXPECT_EQ(InterlockedDecrement64(&w), 4);
  EXPECT_EQ(InterlockedExchange64(&w, -1), 4);
  int a = 0, b = 0;
  PVOID volatile p = &a;
  EXPECT_EQ(InterlockedExchangePointer(&p, &b), &a);
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &a), &b);  // miss: unchanged
  EXPECT_EQ(p, &b);
  EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), &b);
  EXPECT_EQ(p, &a);
  MemoryBarrier();

  LONG volatile counter = 0;
  on_threads(4, [&] {
    for (int i = 0; i < 10000; ++i) InterlockedIncrement(&counter);
  });
  EXPECT_EQ(counter, 40000);
}

}  // namespace
