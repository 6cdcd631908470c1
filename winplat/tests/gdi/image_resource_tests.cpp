// Icons and bitmaps loaded from a module's resources and released again.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include "dll_a_resource.h"
#include "modules_fixture.h"

namespace {

class ImageResourcesTest : public LoadedTestModule {};

}  // namespace

TEST_F(ImageResourcesTest, BitmapLoadsWithItsSizeAndIsDeletedOnce) {
  HBITMAP bitmap = LoadBitmapW(h_, MAKEINTRESOURCEW(IDB_LOGO));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  EXPECT_EQ(GetObjectW(bitmap, 0, nullptr), static_cast<int>(sizeof(BITMAP)));
  ASSERT_EQ(GetObjectW(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  // data/one.bmp: 1 x 1 pixel, 24 bits.
  EXPECT_EQ(bm.bmWidth, 1);
  EXPECT_EQ(bm.bmHeight, 1);
  EXPECT_EQ(bm.bmBitsPixel, 24);
  EXPECT_TRUE(DeleteObject(bitmap));
  EXPECT_FALSE(DeleteObject(bitmap));
}

TEST_F(ImageResourcesTest, IconComesFromItsGroupAndSystemIconsNeedNoModule) {
  HICON icon = LoadIconW(h_, MAKEINTRESOURCEW(IDI_APP));
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DestroyIcon(icon));
  HICON system = LoadIconW(nullptr, IDI_APPLICATION);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), system);  // shared, and destroying it does nothing
  EXPECT_TRUE(DestroyIcon(system));
  EXPECT_EQ(LoadIconW(nullptr, IDI_APPLICATION), system);
}

TEST_F(ImageResourcesTest, SharedIconIsOneHandlePerResourceThatDestroyingKeeps) {
  auto shared = [this] { return LoadImageW(h_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, LR_SHARED); };
  HANDLE first = shared();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(shared(), first);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(first)));
  EXPECT_EQ(shared(), first);
  HANDLE own = LoadImageW(h_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, 0, 0, 0);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, first);
  EXPECT_TRUE(DestroyIcon(static_cast<HICON>(own)));
  EXPECT_EQ(LoadImageW(h_, MAKEINTRESOURCEW(IDB_LOGO), IMAGE_ICON, 0, 0, LR_SHARED), nullptr);
}

TEST_F(ImageResourcesTest, MissingOrWrongKindFails) {
  EXPECT_EQ(LoadBitmapW(h_, MAKEINTRESOURCEW(9999)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  EXPECT_EQ(LoadIconW(h_, MAKEINTRESOURCEW(IDB_LOGO)), nullptr);  // a bitmap id is no icon group
  EXPECT_EQ(LoadBitmapW(nullptr, MAKEINTRESOURCEW(IDB_LOGO)), nullptr);
  EXPECT_FALSE(DeleteObject(nullptr));
}
