// What the utility page's parts decide on their own: the icon an owner-drawn button shows for each
// drawing the button asks for, and where the utility library is taken from.
#include <gtest/gtest.h>
#include <winplat/control.h>
#include <winplat/spool_control.h>

#include <filesystem>

#include "driver/common/string_helpers.h"
#include "driver/ui/utility_loading.h"
#include "driver/ui/utility_page.h"
#include "entry_fixture.h"

namespace uitest {
namespace {

TEST(UtilityPageButtons, EachDrawingShowsTheIconOfItsState) {
  constexpr WORD kNormal = 174, kFocused = 172, kPressed = 173;
  const BUTTON_ICONS icons{kNormal, kFocused, kPressed};
  struct Case {
    const char* what;
    UINT action, state;
    WORD icon;
  } const cases[] = {
      {"focus gained", ODA_FOCUS, ODS_FOCUS, kFocused},
      {"focus lost", ODA_FOCUS, 0, kNormal},
      {"pushed without focus", ODA_SELECT, ODS_SELECTED, kPressed},
      {"pushed with focus", ODA_SELECT, ODS_SELECTED | ODS_FOCUS, kPressed},
      {"released with focus", ODA_SELECT, ODS_FOCUS, kFocused},
      {"released without focus", ODA_SELECT, 0, kNormal},
      {"whole", ODA_DRAWENTIRE, 0, kNormal},
      {"whole with focus", ODA_DRAWENTIRE, ODS_FOCUS, kFocused},
      {"whole while pushed, no focus", ODA_DRAWENTIRE, ODS_SELECTED, kNormal},
      {"whole while pushed with focus", ODA_DRAWENTIRE, ODS_SELECTED | ODS_FOCUS, kPressed},
      {"whole, disabled", ODA_DRAWENTIRE, ODS_DISABLED, kNormal},
      {"whole wins over focus", ODA_DRAWENTIRE | ODA_FOCUS, ODS_FOCUS, kFocused},
      {"focus and push together", ODA_FOCUS | ODA_SELECT, ODS_FOCUS | ODS_SELECTED, kNormal},
      {"no action", 0, ODS_FOCUS | ODS_SELECTED, kNormal},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonIconFor(c.action, c.state, icons), c.icon) << c.what;
}

class MODEL_SUITE(UtilityLibraryLocation) : public EntryTest {};

// The library is the driver folder's own; a file of its name elsewhere in the search order (here the
// program's folder) is never taken, also when the driver folder cannot be read.
TEST_F(MODEL_SUITE(UtilityLibraryLocation), OnlyTheDriverFoldersLibraryIsLoaded) {
  namespace fs = std::filesystem;
  fs::copy_file(LONG_NAMES_DLL, host(u"C:\\Windows\\System32\\ZPSOUUTL64A.dll"));
  EXPECT_EQ(LoadOptionUiUtility(), nullptr) << "none in the driver folder";
  fs::path three = winplat::SpoolDriverFolder() / "3";
  fs::create_directories(three);
  fs::copy_file(UI_LIBRARY_DLL, three / "ZPSOUUTL64A.dll");
  HMODULE loaded = LoadOptionUiUtility();
  ASSERT_NE(loaded, nullptr);
  WCHAR path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(loaded, path, MAX_PATH), 0u);
  WCHAR folder[MAX_PATH] = {};
  DWORD needed = 0;
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed));
  const std::u16string expected = std::u16string(folder) + u"\\3\\ZPSOUUTL64A.dll";
  EXPECT_TRUE(EqualNoCase(path, expected.c_str())) << "paths compare without case";
  FreeOptionUiUtility(loaded);
  winplat::FailNext("GetPrinterDriverDirectoryW", ERROR_ACCESS_DENIED);
  EXPECT_EQ(LoadOptionUiUtility(), nullptr) << "no driver folder: the library did not load";
  FreeOptionUiUtility(nullptr);
}

}  // namespace
}  // namespace uitest
