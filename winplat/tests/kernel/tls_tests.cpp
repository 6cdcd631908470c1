// Thread-local and fiber-local storage.
#include <gtest/gtest.h>
#include <windows.h>

#include <mutex>
#include <thread>
#include <vector>

#include "kernel_test_util.h"
#include "testkit/machine_test.h"

namespace {

class TlsTest : public testkit::MachineTest {};

LPVOID ptr(uintptr_t v) { return reinterpret_cast<LPVOID>(v); }

TEST_F(TlsTest, EachThreadHasItsOwnValue) {
  DWORD slot = TlsAlloc();
  ASSERT_NE(slot, TLS_OUT_OF_INDEXES);
  SetLastError(kernel_test::kLong);
  EXPECT_EQ(TlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));  // a stored NULL, not a failure
  EXPECT_TRUE(TlsSetValue(slot, ptr(1)));
  HANDLE t = kernel_test::start([&] {
    SetLastError(99);
    bool fresh = TlsGetValue(slot) == nullptr && GetLastError() == ERROR_SUCCESS;
    TlsSetValue(slot, ptr(2));
    return fresh && TlsGetValue(slot) == ptr(2) ? 0u : 1u;
  });
  EXPECT_EQ(kernel_test::join(t), 0u);
  EXPECT_EQ(TlsGetValue(slot), ptr(1));
  EXPECT_TRUE(TlsFree(slot));
  // A freed slot is cleared in every thread: whoever gets it next starts from NULL.
  DWORD again = TlsAlloc();
  ASSERT_EQ(again, slot);
  EXPECT_EQ(TlsGetValue(again), nullptr);
  EXPECT_TRUE(TlsFree(again));
}

TEST_F(TlsTest, InvalidIndexes) {
  DWORD slot = TlsAlloc();
  EXPECT_TRUE(TlsFree(slot));
  SetLastError(0);
  EXPECT_FALSE(TlsFree(slot));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  for (DWORD bad : {DWORD{1088}, TLS_OUT_OF_INDEXES}) {
    SetLastError(0);
    EXPECT_EQ(TlsGetValue(bad), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(TlsSetValue(bad, ptr(1)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
}

TEST_F(TlsTest, SlotsRunOutWithOutOfIndexes) {
  std::vector<DWORD> slots;
  DWORD s;
  while ((s = TlsAlloc()) != TLS_OUT_OF_INDEXES && slots.size() < 5000) slots.push_back(s);
  EXPECT_EQ(s, TLS_OUT_OF_INDEXES);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
  EXPECT_GE(slots.size(), static_cast<size_t>(TLS_MINIMUM_AVAILABLE));
  for (DWORD slot : slots) EXPECT_TRUE(TlsFree(slot));
}

struct Released {
  std::mutex lock;
  std::vector<PVOID> values;
};
Released& released() {
  static Released r;
  return r;
}
void WINAPI on_release(PVOID value) {
  std::lock_guard guard(released().lock);
  released().values.push_back(value);
}

TEST_F(TlsTest, FlsCallbackRunsAtThreadEndAndOnFree) {
  released().values.clear();
  DWORD slot = FlsAlloc(on_release);
  ASSERT_NE(slot, FLS_OUT_OF_INDEXES);
  EXPECT_TRUE(FlsSetValue(slot, ptr(0x10)));
  HANDLE t = kernel_test::start([&] {
    FlsSetValue(slot, ptr(0x20));
    return FlsGetValue(slot) == ptr(0x20) ? 0u : 1u;
  });
  EXPECT_EQ(kernel_test::join(t), 0u);
  std::thread([&] { FlsSetValue(slot, ptr(0x30)); }).join();  // threads winplat did not start too
  HANDLE quiet = kernel_test::start([] { return 0u; });        // no value: no callback
  kernel_test::join(quiet);
  {
    std::lock_guard guard(released().lock);
    EXPECT_EQ(released().values, (std::vector<PVOID>{ptr(0x20), ptr(0x30)}));
  }
  EXPECT_EQ(FlsGetValue(slot), ptr(0x10));
  EXPECT_TRUE(FlsFree(slot));
  {
    std::lock_guard guard(released().lock);
    EXPECT_EQ(released().values, (std::vector<PVOID>{ptr(0x20), ptr(0x30), ptr(0x10)}));
  }
  SetLastError(0);
  EXPECT_EQ(FlsGetValue(slot), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(FlsSetValue(slot, ptr(1)));
  EXPECT_FALSE(FlsFree(slot));
}

}  // namespace
