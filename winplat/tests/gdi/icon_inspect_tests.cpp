// Which resource a loaded icon came from.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>
#include <winplat/icon_control.h>

#include <vector>

#include "dll_a_resource.h"
#include "modules_fixture.h"

namespace {

class IconInspectTest : public LoadedTestModule {};

std::vector<uint8_t> GroupResource(HMODULE module, int id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), RT_GROUP_ICON);
  if (!found) return {};
  const auto* p = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
  return p ? std::vector<uint8_t>(p, p + SizeofResource(module, found)) : std::vector<uint8_t>{};
}

}  // namespace

TEST_F(IconInspectTest, AModuleIconNamesItsGroupUntilDestroyed) {
  HICON icon = LoadIconW(h_, MAKEINTRESOURCEW(IDI_APP));
  ASSERT_NE(icon, nullptr);
  std::vector<uint8_t> group = GroupResource(h_, IDI_APP);
  ASSERT_FALSE(group.empty());
  EXPECT_EQ(winplat::IconGroupOf(icon), group);
  HANDLE image = LoadImageW(h_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR);
  EXPECT_EQ(winplat::IconGroupOf(static_cast<HICON>(image)), group);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_TRUE(winplat::IconGroupOf(icon).empty());
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(image)));
}

TEST_F(IconInspectTest, SystemIconsAndOtherHandlesNameNoGroup) {
  EXPECT_TRUE(winplat::IconGroupOf(LoadIconW(nullptr, IDI_APPLICATION)).empty());
  EXPECT_TRUE(winplat::IconGroupOf(nullptr).empty());
  HBITMAP bitmap = LoadBitmapW(h_, MAKEINTRESOURCEW(IDB_LOGO));
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(winplat::IconGroupOf(reinterpret_cast<HICON>(bitmap)).empty());
  EXPECT_TRUE(DeleteObject(bitmap));
}
