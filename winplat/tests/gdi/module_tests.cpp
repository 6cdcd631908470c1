// EngLoadModule, EngFindResource and EngFreeModule over a library with resources.
#include <winddi.h>
#include <windows.h>
#include <winplat/control.h>

#include <filesystem>

#include "testkit/machine_test.h"

namespace {

using EngModuleTest = testkit::MachineTest;

constexpr int kStringBlockOfId1 = 1;  // ids 0..15
constexpr int kBitmapId = 302;
constexpr DWORD kSentinel = 0xDEADBEEF;

TEST_F(EngModuleTest, FindsResourcesOfALoadedModuleAndNothingElse) {
  std::filesystem::copy_file(MODTEST_A_PATH, host(u"C:\\Windows\\Temp\\modtest_a.dll"),
                             std::filesystem::copy_options::overwrite_existing);
  std::u16string path = u"C:\\Windows\\Temp\\modtest_a.dll";
  HANDLE module = EngLoadModule(path.data());
  ASSERT_NE(module, nullptr);

  ULONG size = 7;
  auto* block = static_cast<const WORD*>(EngFindResource(module, kStringBlockOfId1, 6, &size));
  ASSERT_NE(block, nullptr);
  // Entry 0 is empty, entry 1 the counted string of id 1: "こんにちは" or "Hello", five characters.
  ASSERT_GE(size, 2u * (2 + 5));
  EXPECT_EQ(block[0], 0);
  EXPECT_EQ(block[1], 5);
  EXPECT_TRUE(block[2] == u'こ' || block[2] == u'H') << block[2];

  size = 7;
  EXPECT_NE(EngFindResource(module, kBitmapId, 2, &size), nullptr);
  EXPECT_GT(size, 40u);  // a packed DIB: its header and more

  size = 7;
  SetLastError(kSentinel);
  EXPECT_EQ(EngFindResource(module, 999, 2, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(GetLastError(), kSentinel);
  EngFreeModule(module);

  size = 7;
  SetLastError(kSentinel);
  EXPECT_EQ(EngFindResource(nullptr, kBitmapId, 2, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

  // The function's fault switch refuses a module that exists.
  winplat::FailNext("EngLoadModule", ERROR_ACCESS_DENIED);
  EXPECT_EQ(EngLoadModule(path.data()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  winplat::ClearFaults();

  std::u16string missing = u"C:\\Windows\\Temp\\absent.dll";
  SetLastError(kSentinel);
  EXPECT_EQ(EngLoadModule(missing.data()), nullptr);
  EXPECT_NE(GetLastError(), kSentinel);
}

}  // namespace
