// The main road with the UI library's requests to the printer: the real utility API in the driver
// folder's "3" beside the UI library (installed as the printer's configuration file), the spooler
// publishing this computer's name for the language monitor's request servers, and an empty queue.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>
#include <winspool.h>

#include <winplat/clock_control.h>
#include <winplat/help_control.h>
#include <winplat/menu_control.h>

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/lm_records.h"
#include "driver/common/devmode.h"
#include "driver/ui/ui_context.h"
#include "main_road.h"
#include "testkit/scripted_sheet.h"

namespace e2e_test {

using Bytes = std::vector<BYTE>;

inline constexpr DWORD kRoadWaitMs = 20000;  // bound of the waits for the monitor and the queue

// The utility library's soft-mode exports for the test's own calls, loaded from the driver folder for
// each call as the UI library does.
class Utility {
 public:
  explicit Utility(const std::u16string& path) : module_(LoadLibraryW(path.c_str())) {}
  ~Utility() {
    if (module_) FreeLibrary(module_);
  }
  int Start(LPCWSTR printer, SOFT_ERROR_INFO* error) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD, SOFT_ERROR_INFO*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "SoftStart2W"));
    return fn ? fn(printer, 2, error) : -1;
  }
  int End(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "SoftEnd2W"));
    DWORD code = 0;
    return fn ? fn(printer, &code) : -1;
  }
  // The first status read after a soft run's exclusive session finds the printer in phase 5, where it
  // takes no new session; the read brings it back.
  int Settle(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, BYTE*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "GetKXStatusW"));
    BYTE status[8] = {};
    return fn ? fn(printer, status) : -1;
  }
  int CheckConnect(LPCWSTR printer) {
    using Fn = int(WINAPI*)(LPCWSTR, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "CheckConnectW"));
    DWORD value = 0;
    return fn ? fn(printer, &value) : -1;
  }

 private:
  HMODULE module_;
};

class UiDeviceRoad : public MainRoad {
 protected:
  bool OptionServiceAsService() const override { return true; }
  void SetUp() override {
    MainRoad::SetUp();
    if (HasFatalFailure()) return;
    PublishDirectoryNames();
    utility_ = CopyIntoDriverFolder3(UTILITY_DLL, u"ZPSOUUTL64A.dll");
    // The UI library in place of the road's placeholder configuration file.
    ui_ = CopyIntoDriverFolder3(UI_DLL, u"ORBUI.DLL");
    context_ = std::make_unique<UI_CONTEXT>();
    WaitForServer();
    EmptyQueue();
  }
  void TearDown() override {
    if (sheetWorker_.joinable()) sheetWorker_.join();
    winplat::SetTimeScale(1);
    MainRoad::TearDown();
  }

  // The document sheet over the printer's DEVMODE as an application holds it, opened by
  // DocumentPropertiesW on a worker (the application's thread), with page `pageIndex` shown.
  testkit::Sheet OpenDocumentSheet(int pageIndex, DWORD extraMode = 0) {
    HANDLE printer = nullptr;
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &printer, nullptr));
    in_ = std::make_unique<DEVMODE_BUFFER>();
    out_ = std::make_unique<DEVMODE_BUFFER>();
    EXPECT_TRUE(ReadAndMergeDevMode(in_.get(), nullptr, printer, PrinterName()));
    sheetWorker_ = std::thread([this, printer, extraMode] {
      DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(PrinterName()), &out_->dm.dmPublic,
                          &in_->dm.dmPublic, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER | extraMode);
      ClosePrinter(printer);
    });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(u"");
    if (sheet) {
      EXPECT_TRUE(sheet.SelectPage(pageIndex));
    }
    return sheet;
  }
  // Cancel, or OK, and the application's call returned.
  void CloseSheet(testkit::Sheet& sheet, bool ok = false) {
    EXPECT_TRUE(ok ? sheet.Ok() : sheet.Cancel());
    sheetWorker_.join();
  }
  // A job held in the paused printer's queue.
  static void HoldAJob() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &all));
    ASSERT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PAUSE)) << GetLastError();
    DOC_INFO_1W doc{const_cast<LPWSTR>(u"held"), nullptr, nullptr};
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&doc)), 0u);
    EXPECT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
  }

  // F1 opens the help file's contents with no owner window; each listed control's context menu offers the
  // one help item, and the page's background none.
  static void ExpectHelpOffered(testkit::Dialog& page, std::initializer_list<int> listed) {
    winplat::ClearHtmlHelpCalls();
    winplat::ClearTrackedMenus();
    EXPECT_TRUE(page.Help());
    std::vector<winplat::HtmlHelpCall> calls = winplat::HtmlHelpCalls();
    EXPECT_EQ(calls.size(), 1u);
    if (!calls.empty()) {
      EXPECT_EQ(calls[0].caller, nullptr);
      EXPECT_EQ(calls[0].command, static_cast<UINT>(HH_DISPLAY_TOC));
    }
    for (int id : listed) {
      SCOPED_TRACE(id);
      EXPECT_TRUE(page.RightClick(id));
      testkit::PopupMenu menu = testkit::PopupMenu::WaitFor();
      if (!menu) {
        ADD_FAILURE() << "no menu";
        continue;
      }
      EXPECT_EQ(menu.Items(), std::vector<std::u16string>{u"ヘルプ(&W)"});
      EXPECT_TRUE(menu.Dismiss());
    }
    RECT whole{};
    GetWindowRect(page.hwnd(), &whole);
    EXPECT_TRUE(page.RightClickAt(POINT{whole.right - 3, whole.bottom - 3}));
    EXPECT_TRUE(testkit::PopupMenu::NoneOpen());
    EXPECT_EQ(winplat::TrackedMenus().size(), listed.size());
  }

  // The road keeps printed jobs (the monitor's wake-up job among them); a device session wants an empty
  // queue.
  static void EmptyQueue() {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(PrinterName()), &h, &admin)) << GetLastError();
    EditPrinterInfo(h, [](PRINTER_INFO_2W& info) { info.Attributes &= ~PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS; });
    EXPECT_TRUE(SetPrinterW(h, 0, nullptr, PRINTER_CONTROL_PURGE)) << GetLastError();
    DWORD needed = 0;
    for (DWORD waited = 0; waited < kRoadWaitMs; waited += 50) {
      DWORD jobs = 0, got = 0;
      EnumJobsW(h, 0, 16, 1, nullptr, 0, &needed, &jobs);
      if (needed == 0) break;
      std::vector<BYTE> list(needed);
      if (EnumJobsW(h, 0, 16, 1, list.data(), needed, &got, &jobs) && jobs == 0) break;
      Sleep(50);
    }
    ClosePrinter(h);
  }
  void WaitForServer() const {
    for (DWORD waited = 0; waited < kRoadWaitMs; waited += 100) {
      if (Utility(utility_).CheckConnect(PrinterName()) == 1) return;
      Sleep(100);
    }
    FAIL() << "the port's request server did not answer";
  }

  // The bytes the printer took since `from` of them.
  Bytes TakenSince(size_t from) const {
    std::vector<uint8_t> all = Received().bytes;
    return from < all.size() ? Bytes(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : Bytes{};
  }
  size_t TakenCount() const { return Received().bytes.size(); }
  // Whether `frames` follow one another in `taken` (with other packets between them).
  static bool InOrder(const Bytes& taken, const std::vector<Bytes>& frames) {
    auto at = taken.begin();
    for (const Bytes& f : frames) {
      at = std::search(at, taken.end(), f.begin(), f.end());
      if (at == taken.end()) return false;
      at += static_cast<std::ptrdiff_t>(f.size());
    }
    return true;
  }
  void ExpectNoSession() const {
#if defined(ORBELL_MODEL_A)
    EXPECT_EQ(context_->deviceSessionCount, 0);
    EXPECT_EQ(context_->deviceSessionPrinter, nullptr);
#endif
    EXPECT_EQ(GetModuleHandleW(u"ZPSOUUTL64A.dll"), nullptr) << "the utility library stayed loaded";
  }

  std::u16string utility_, ui_;  // the driver folder's utility API and UI library
  std::unique_ptr<UI_CONTEXT> context_;
  std::thread sheetWorker_;
  std::unique_ptr<DEVMODE_BUFFER> in_, out_;  // the application's DEVMODE and the sheet's output
};

}  // namespace e2e_test
