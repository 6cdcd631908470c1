/*
 * Drives the static COUPM_NotifyClient registry through its life and its refusals. Initialize and
 * Destroy bracket the single instance in sm_pThis, while Register, Unregister and GetEventInfo
 * report failure through the runtime's last error. That error is reset before most calls, so a
 * stale code cannot pass for a fresh one.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/kernel_control.h>

#include "optionui/runtime/notify_client.h"
#include "optionui/runtime/ou_core.h"
#include "testkit/machine_test.h"

namespace {

class NotifyClient : public testkit::MachineTest {
 protected:
  void TearDown() override {
    // The instance is static and would outlive the test, so it goes here even when a test never
    // created it or has already destroyed it.
    COUPM_NotifyClient::Destroy();
    winplat::ClearFaults();
    testkit::MachineTest::TearDown();
  }
};

TEST_F(NotifyClient, RegistryLivesBetweenInitializeAndDestroy) {
  EXPECT_EQ(COUPM_NotifyClient::sm_pThis, nullptr);
  ASSERT_TRUE(COUPM_NotifyClient::Initialize());
  COUPM_NotifyClient* instance = COUPM_NotifyClient::sm_pThis;
  EXPECT_NE(instance, nullptr);
  EXPECT_TRUE(COUPM_NotifyClient::Initialize());
  EXPECT_EQ(COUPM_NotifyClient::sm_pThis, instance);
  COUPM_NotifyClient::Destroy();
  EXPECT_EQ(COUPM_NotifyClient::sm_pThis, nullptr);
}

TEST_F(NotifyClient, RegisterIsNotSupportedAndLeavesNoEventBehind) {
  ASSERT_TRUE(COUPM_NotifyClient::Initialize());
  const size_t named = winplat::NamedObjectCount();
  for (int i = 0; i < 20; ++i) {
    CouSetLastError(0);
    EXPECT_EQ(COUPM_NotifyClient::Register(u"OrbellPMClient", 1, TRUE), nullptr);
    EXPECT_EQ(RtouGetLastError(), OU_ERR_PM_NOT_SUPPORTED);
  }
  EXPECT_EQ(winplat::NamedObjectCount(), named);
  EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE, u"OrbellPMClient"), nullptr);

  // With event creation failing, the code is OU_ERR_CREATE instead of OU_ERR_PM_NOT_SUPPORTED,
  // which shows that Register tries to create its event before it refuses.
  winplat::FailNext("CreateEventW", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(COUPM_NotifyClient::Register(u"OrbellPMClient", 1, TRUE), nullptr);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_CREATE);
}

TEST_F(NotifyClient, UnknownHandlesHaveNoClient) {
  // The nines are sentinels: a failed GetEventInfo must leave the first output as it was.
  DWORD a = 9, b = 9, c = 9;
  for (bool initialised : {false, true}) {
    SCOPED_TRACE(initialised ? "initialised" : "before Initialize");
    if (initialised) {
      ASSERT_TRUE(COUPM_NotifyClient::Initialize());
    }
    CouSetLastError(0);
    EXPECT_FALSE(COUPM_NotifyClient::Unregister(nullptr));
    EXPECT_EQ(RtouGetLastError(), OU_ERR_PM_NO_CLIENT);
    CouSetLastError(0);
    EXPECT_FALSE(COUPM_NotifyClient::Unregister(reinterpret_cast<HANDLE>(0x1234)));
    EXPECT_EQ(RtouGetLastError(), OU_ERR_PM_NO_CLIENT);
    CouSetLastError(0);
    EXPECT_FALSE(COUPM_NotifyClient::GetEventInfo(reinterpret_cast<HANDLE>(0x1234), &a, &b, &c));
    EXPECT_EQ(RtouGetLastError(), OU_ERR_PM_NO_CLIENT);
  }
  EXPECT_EQ(a, 9u);
}

}  // namespace
