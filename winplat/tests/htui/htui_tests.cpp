// The halftone colour-adjustment library: loaded by its bare name, each call recorded with copies of
// what it was given, answered as chosen, and missing when hidden.
#include <gtest/gtest.h>
#include <htui.h>
#include <windows.h>
#include <winplat/control.h>
#include <winplat/htui_control.h>
#include <winplat/modules_control.h>

#include "testkit/machine_test.h"

namespace {

class HtuiTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    winplat::ClearHtuiCalls();
  }
  void TearDown() override {
    winplat::SetVirtualModuleHidden(u"htui.dll", false);
    MachineTest::TearDown();
  }
};

TEST_F(HtuiTest, BothDialogsAreRecordedWithCopiesOfTheirRecords) {
  HMODULE module = LoadLibraryW(u"htui");
  ASSERT_NE(module, nullptr);
  auto colour = reinterpret_cast<PFN_HTUI_ColorAdjustmentW>(GetProcAddress(module, "HTUI_ColorAdjustmentW"));
  auto device = reinterpret_cast<PFN_HTUI_DeviceColorAdjustmentW>(GetProcAddress(module, "HTUI_DeviceColorAdjustmentW"));
  ASSERT_NE(colour, nullptr);
  ASSERT_NE(device, nullptr);
  winplat::SetHtuiAnswer(1);
  COLORADJUSTMENT ca{};
  ca.caSize = sizeof ca;
  ca.caRedGamma = 12345;
  char16_t name[] = u"Label printer";
  EXPECT_EQ(colour(name, nullptr, nullptr, &ca, TRUE, FALSE), 1);
  ca.caRedGamma = 0;  // the caller's record may change after the call
  DEVHTADJDATA data{};
  data.DeviceFlags = DEVHTADJF_COLOR_DEVICE;
  data.pDefHTInfo = reinterpret_cast<PDEVHTINFO>(0x1000);
  winplat::SetHtuiAnswer(0);
  EXPECT_EQ(device(name, &data), 0);
  auto calls = winplat::HtuiCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].function, "HTUI_ColorAdjustmentW");
  EXPECT_EQ(calls[0].name, u"Label printer");
  EXPECT_EQ(calls[0].picture, nullptr);
  EXPECT_FALSE(calls[0].picture_title_given);
  ASSERT_TRUE(calls[0].adjustment);
  EXPECT_EQ(calls[0].adjustment->caRedGamma, 12345);
  EXPECT_EQ(calls[0].mono_only, TRUE);
  EXPECT_EQ(calls[0].update_permission, FALSE);
  EXPECT_EQ(calls[0].record, &ca);
  EXPECT_EQ(calls[1].function, "HTUI_DeviceColorAdjustmentW");
  ASSERT_TRUE(calls[1].device);
  EXPECT_EQ(calls[1].device->DeviceFlags, static_cast<DWORD>(DEVHTADJF_COLOR_DEVICE));
  EXPECT_EQ(calls[1].device->pDefHTInfo, reinterpret_cast<PDEVHTINFO>(0x1000));
  EXPECT_EQ(calls[1].device->pAdjHTInfo, nullptr);
  EXPECT_EQ(calls[1].record, &data);
  FreeLibrary(module);
}

TEST_F(HtuiTest, AHiddenLibraryDoesNotLoad) {
  winplat::SetVirtualModuleHidden(u"htui.dll");
  SetLastError(0xDEAD);
  EXPECT_EQ(LoadLibraryW(u"htui"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  EXPECT_TRUE(winplat::HtuiCalls().empty());
}

}  // namespace
