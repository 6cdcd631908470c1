// DrawIconEx's checks of what it is handed: the icon, the device context, the size and the flags.
#include <gtest/gtest.h>
#include <windows.h>
#include <wingdi.h>

#include "dll_a_resource.h"
#include "modules_fixture.h"

namespace {

class DrawIconTest : public LoadedTestModule {};

constexpr DWORD kSentinel = 0xDEADBEEF;

}  // namespace

TEST_F(DrawIconTest, AnIconIntoADeviceContextAndWhatIsRefused) {
  HICON icon = LoadIconW(h_, MAKEINTRESOURCEW(IDI_APP));
  ASSERT_NE(icon, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  HBITMAP bitmap = LoadBitmapW(h_, MAKEINTRESOURCEW(IDB_LOGO));
  struct Case {
    const char* what;
    HDC dc;
    HICON icon;
    int cx;
    UINT flags;
    BOOL result;
    DWORD error;  // kSentinel: left alone
  } const cases[] = {
      {"drawn", dc, icon, 48, DI_NORMAL, TRUE, kSentinel},
      {"at its own size", dc, icon, 0, DI_IMAGE, TRUE, kSentinel},
      {"no device context", nullptr, icon, 48, DI_NORMAL, FALSE, ERROR_INVALID_HANDLE},
      {"a bitmap for the context", reinterpret_cast<HDC>(bitmap), icon, 48, DI_NORMAL, FALSE, ERROR_INVALID_HANDLE},
      {"no icon", dc, nullptr, 48, DI_NORMAL, FALSE, ERROR_INVALID_CURSOR_HANDLE},
      {"a bitmap for the icon", dc, reinterpret_cast<HICON>(bitmap), 48, DI_NORMAL, FALSE,
       ERROR_INVALID_CURSOR_HANDLE},
      {"a negative size", dc, icon, -1, DI_NORMAL, FALSE, ERROR_INVALID_PARAMETER},
      {"nothing to draw", dc, icon, 48, 0, FALSE, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    SetLastError(kSentinel);
    EXPECT_EQ(DrawIconEx(c.dc, 0, 0, c.icon, c.cx, c.cx, 0, nullptr, c.flags), c.result) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  DeleteObject(bitmap);
  DeleteDC(dc);
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_FALSE(DrawIconEx(dc, 0, 0, icon, 48, 48, 0, nullptr, DI_NORMAL)) << "a destroyed icon";
}
