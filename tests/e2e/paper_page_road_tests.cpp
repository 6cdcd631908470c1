// The paper page's queries on the main road: the UI library, loaded from the driver's folder, opens
// the document sheet in this process; for each query its page loads the real utility API from the
// folder's "3" subfolder, which asks the language monitor in the spooler service program for the status
// block that orbell-printer answers (a 24 mm tape unless a fault script loads another).
#include <compstui.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/dialog_control.h>
#include <winspool.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/devmode.h"
#include "driver/common/tests/model_suite.h"
#include "main_road.h"
#include "testkit/scripted_sheet.h"

namespace fs = std::filesystem;

namespace e2e_test {
namespace {

constexpr int kTapeList = 182, kTapeQuery = 183, kRemainingQuery = 1135;
constexpr int kRow262 = 4, kRow263 = 5, kRow275 = kModelA ? 8 : 6;

class PaperRoad : public MainRoad {
 protected:
  bool OptionServiceAsService() const override { return true; }
  void SetUp() override {
    MainRoad::SetUp();
    if (HasFatalFailure()) return;
    PublishDirectoryNames();
    CopyIntoDriverFolder3(UTILITY_DLL, u"ZPSOUUTL64A.dll");
    const std::u16string ui = CopyIntoDriverFolder3(UI_DLL);
    ui_ = LoadLibraryW(ui.c_str());
    ASSERT_NE(ui_, nullptr) << GetLastError();
    sheets_ = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(ui_, "DrvDocumentPropertySheets"));
    ASSERT_NE(sheets_, nullptr);
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer_handle_, nullptr));
  }
  void TearDown() override {
    if (worker_.joinable()) {
      if (sheet_ && IsWindow(sheet_.hwnd())) sheet_.Cancel();
      worker_.join();
    }
    if (printer_handle_) ClosePrinter(printer_handle_);
    if (ui_) FreeLibrary(ui_);
    MainRoad::TearDown();
  }

  // The names the spooler publishes the printer under, which the utility API reads: this computer's.

  // The document sheet over the printer's own settings, as an application opens it.
  void Open() {
    header_ = {};
    header_.cbSize = sizeof header_;
    header_.hPrinter = printer_handle_;
    header_.pszPrinterName = const_cast<LPWSTR>(PrinterName());
    header_.pdmOut = &out_.dm.dmPublic;
    header_.fMode = DM_IN_PROMPT | DM_OUT_BUFFER;
    worker_ = std::thread([this] { CommonPropertySheetUIW(nullptr, sheets_, reinterpret_cast<LPARAM>(&header_), &result_); });
    sheet_ = testkit::Sheet::WaitFor(u"");
    ASSERT_TRUE(sheet_);
    ASSERT_EQ(sheet_.Page().Selection(kTapeList), kRow262);
  }

  // The text of the one message box open now, answered with OK.
  static std::optional<std::u16string> TakeBox() {
    for (const winplat::ShownDialog& d : winplat::OpenModalDialogs()) {
      if (d.kind != "messagebox") continue;
      testkit::Dialog box(d.hwnd);
      EXPECT_TRUE(box.Click(IDOK));
      EXPECT_TRUE(box.WaitClosed());
      return d.text;
    }
    return std::nullopt;
  }

  HMODULE ui_ = nullptr;
  PFNPROPSHEETUI sheets_ = nullptr;
  HANDLE printer_handle_ = nullptr;
  testkit::RobotAnswers robot_;
  DOCUMENTPROPERTYHEADER header_{};
  DEVMODE_BUFFER out_{};
  DWORD result_ = 0;
  std::thread worker_;
  testkit::Sheet sheet_;
};

// A fault script for orbell-printer, one condition a line.
std::vector<std::string> ScriptArgs(const fs::path& root, const char* conditions) {
  fs::path script = root / "paper.faults";
  std::ofstream(script) << conditions;
  return {"--faults", script.string()};
}

class MODEL_SUITE(PaperTapeRoad) : public PaperRoad {};

class MODEL_SUITE(PaperCableTapeRoad) : public PaperRoad {
 protected:
  std::vector<std::string> PrinterArgs() const override { return ScriptArgs(root(), "kind 16 tape\n"); }
};

TEST_F(MODEL_SUITE(PaperTapeRoad), TheLoadedTapeIsAskedOfThePrinter) {
  Open();
  ASSERT_TRUE(sheet_.Page().Click(kTapeQuery));
  EXPECT_FALSE(TakeBox().has_value());
  EXPECT_EQ(sheet_.Page().Selection(kTapeList), kRow263);
  ASSERT_TRUE(sheet_.Ok());
  worker_.join();
  EXPECT_EQ(out_.dm.dmPublic.dmPaperSize, 263);
  EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr) << "the utility library stayed loaded";
}

// The 24 mm tape of kind 16 is the cable tape.
TEST_F(MODEL_SUITE(PaperCableTapeRoad), ACableTapeIsTheCableTapesRow) {
  Open();
  ASSERT_TRUE(sheet_.Page().Click(kTapeQuery));
  EXPECT_FALSE(TakeBox().has_value());
  EXPECT_EQ(sheet_.Page().Selection(kTapeList), kRow275);
}

#if defined(ORBELL_MODEL_A)
class MODEL_SUITE(PaperLongTapeRoad) : public PaperRoad {
 protected:
  std::vector<std::string> PrinterArgs() const override { return ScriptArgs(root(), "long tape at 95\n"); }
};

TEST_F(MODEL_SUITE(PaperLongTapeRoad), TheRemainingTapeIsAskedOfThePrinter) {
  Open();
  ASSERT_TRUE(sheet_.Page().Click(kRemainingQuery));
  EXPECT_EQ(TakeBox(), std::optional<std::u16string>(u"テープの残量が少なくなっています。"));
}
#endif

}  // namespace
}  // namespace e2e_test
