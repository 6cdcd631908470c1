// The library as the spooler loads it: its version resource and what its load entry keeps.
#include <gtest/gtest.h>

#include <windows.h>

#include "langmon/monitor_globals.h"
#include "lm_test_support.h"

namespace {

using MODEL_SUITE(ModuleEntry) = lmtest::LoadedMonitor;

TEST_F(MODEL_SUITE(ModuleEntry), VersionResourceIsJapaneseVersion810) {
  HRSRC found = FindResourceExW(module_, RT_VERSION, MAKEINTRESOURCEW(1), MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT));
  ASSERT_NE(found, nullptr);
  auto* block = static_cast<const BYTE*>(LockResource(LoadResource(module_, found)));
  ASSERT_NE(block, nullptr);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  // The pointer returned lies inside the resource block itself, so there is nothing to free.
  ASSERT_TRUE(VerQueryValueW(block, u"\\", reinterpret_cast<void**>(&fixed), &length));
  // The high word is the major and the low word the minor version, so 8.10 is 0x0008000A.
  EXPECT_EQ(fixed->dwFileVersionMS, (8u << 16) | 10u);
}

}  // namespace

namespace {

TEST_F(MODEL_SUITE(ModuleEntry), TheLoadEntryKeepsTheVersionResourcesLanguage) {
  InitMonitorGlobals(module_);
  EXPECT_EQ(LmModuleHandle(), module_);
  // 0x411 is Japanese with the default sublanguage, 0x11 | (1 << 10), the language the resource
  // above is found under.
  EXPECT_EQ(LmVersionLanguage(), LANGID{0x411});
}

TEST_F(MODEL_SUITE(ModuleEntry), TheLoadedLibraryHandsTheSpoolerItsTable) {
  ASSERT_NE(init_, nullptr);
  // The TRUE is bLocal and the null after it the server name: a spooler on this computer.
  MONITORINIT init{sizeof(MONITORINIT), nullptr, nullptr, nullptr, TRUE, nullptr};
  HANDLE monitor = nullptr;
  LPMONITOR2 table = init_(&init, &monitor);
  ASSERT_NE(table, nullptr);
  EXPECT_NE(monitor, nullptr);
  EXPECT_EQ(table->cbSize, 184u);
  EXPECT_NE(table->pfnOpenPortEx, nullptr);
  EXPECT_EQ(table->pfnOpenPort, nullptr);
}

}  // namespace
