// The About box as a person sees it, shown from the built library: its texts are the library's
// version resource's values, and Enter or Escape close it with OK.
#include <gtest/gtest.h>
#include <windows.h>
#include <winver.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/model.h"
#include "driver/common/tests/model_suite.h"
#include "driver/ui/about_dialog.h"
#include "testkit/machine_test.h"
#include "testkit/scripted_user.h"

namespace {

// Checks the About box and the version resource behind it against each other and against fixed
// texts. The fixture copies the built library onto the test machine and reads its version block
// into version_; Value and Fixed then look things up in that buffer. The first test compares the
// block with literals. The second loads the copied library, opens the dialog on a worker thread
// and drives it from the test thread.
const char16_t* const kLibraryName = kModelA ? u"ORBM310UI.dll" : u"ORBM220UI.dll";
const char16_t* const kDriverName = kModelA ? u"ORBELL VT-M3100 Printer Driver" : u"ORBELL VT-M220 Printer Driver";

class MODEL_SUITE(AboutDialog) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    path_ = u"C:\\Program Files\\ORBELL\\" + std::filesystem::path(UI_LIBRARY_DLL).filename().u16string();
    std::filesystem::create_directories(host(path_).parent_path());
    std::filesystem::copy_file(UI_LIBRARY_DLL, host(path_), std::filesystem::copy_options::overwrite_existing);
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(reinterpret_cast<LPCWSTR>(path_.c_str()), &ignored);
    ASSERT_GT(size, 0u) << GetLastError();
    version_.resize(size);
    ASSERT_TRUE(GetFileVersionInfoW(reinterpret_cast<LPCWSTR>(path_.c_str()), 0, size, version_.data()));
  }
  // A text of the version resource's Japanese Unicode block.
  std::u16string Value(const char16_t* name) {
    // The block's key is a language id and a code page in hex: 0411 is Japanese and 04b0 is 1200,
    // Unicode.
    std::u16string query = std::u16string(u"\\StringFileInfo\\041104b0\\") + name;
    void* text = nullptr;
    UINT chars = 0;
    // A missing value becomes "?", so the comparison fails with a readable text instead of reading
    // through a null pointer.
    if (!VerQueryValueW(version_.data(), reinterpret_cast<LPCWSTR>(query.c_str()), &text, &chars) || !text) return u"?";
    return reinterpret_cast<const char16_t*>(text);
  }
  // The result points into version_, so it holds only while that buffer is neither resized nor
  // destroyed.
  const VS_FIXEDFILEINFO* Fixed() {
    void* fixed = nullptr;
    UINT bytes = 0;
    EXPECT_TRUE(VerQueryValueW(version_.data(), reinterpret_cast<LPCWSTR>(u"\\"), &fixed, &bytes));
    EXPECT_EQ(bytes, sizeof(VS_FIXEDFILEINFO));
    return static_cast<const VS_FIXEDFILEINFO*>(fixed);
  }

  testkit::RobotAnswers robot_;
  std::u16string path_;
  std::vector<BYTE> version_;
};

TEST_F(MODEL_SUITE(AboutDialog), TheLibrarysVersionResourceNamesItAndItsVersion) {
  const VS_FIXEDFILEINFO* fixed = Fixed();
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00050035u);  // 5.53, the driver's version 0x535
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00050035u);
  EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));
  EXPECT_EQ(Value(u"FileVersion"), u"5.53.0.0");
  EXPECT_EQ(Value(u"OriginalFilename"), kLibraryName);
  EXPECT_EQ(Value(u"FileDescription"), kLibraryName);
  EXPECT_EQ(Value(u"ProductName"), kDriverName);
  EXPECT_EQ(Value(u"CompanyName"), u"ORBELL");
}

TEST_F(MODEL_SUITE(AboutDialog), ShowsTheVersionResourcesValuesAndClosesWithOkOnEnterOrEscape) {
  HMODULE library = LoadLibraryW(reinterpret_cast<LPCWSTR>(path_.c_str()));
  ASSERT_NE(library, nullptr) << GetLastError();
  const VS_FIXEDFILEINFO* fixed = Fixed();
  ASSERT_NE(fixed, nullptr);
  // Both halves are printed in decimal: 0x00050035 gives 5 and 0x35, which is 53, hence "5.53"
  // without the ".0.0" of the FileVersion text.
  const std::string digits = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." + std::to_string(LOWORD(fixed->dwFileVersionMS));
  const std::u16string version = u"Version - " + std::u16string(digits.begin(), digits.end());
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_ESCAPE}}) {
    INT_PTR result = 0;
    // The call returns once the box is closed, so it runs on its own thread while this one presses
    // the key; result is read only after the join.
    std::thread worker([&] { result = ShowAboutDialog(library, nullptr, 0x5A); });
    testkit::Dialog about = testkit::Dialog::WaitFor(kAboutDialogId);
    EXPECT_TRUE(about) << key;
    if (about) {
      EXPECT_EQ(about.Caption(), u"About...");
      EXPECT_EQ(about.Text(251), Value(u"ProductName"));
      EXPECT_EQ(about.Text(251), kDriverName);
      EXPECT_EQ(about.Text(252), version);
      EXPECT_EQ(about.Text(252), u"Version - 5.53");
      EXPECT_EQ(about.Text(253), Value(u"LegalCopyright"));
      EXPECT_NE(about.Text(253).find(u"ORBELL"), std::u16string::npos);
      EXPECT_EQ(about.Text(1), u"OK");
      // The third argument of ShowAboutDialog must be found again in the dialog's user data.
      EXPECT_EQ(GetWindowLongPtrW(about.hwnd(), DWLP_USER), 0x5A);
      EXPECT_TRUE(about.Press(key)) << key;
    }
    worker.join();
    EXPECT_EQ(result, IDOK) << key;
  }
  // Both workers are joined by now, so no dialog still uses the module.
  FreeLibrary(library);
}

}  // namespace
