// The document and printer sheets opened for real and worked by the scripted user: the pages each
// sheet shows, what OK and Cancel leave in the caller's DEVMODE and in the printer's data.
#include <compstui.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/propsheet_control.h>
#include <winplat/ui_agent_control.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "driver/ui/sheet_support.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {
namespace {

constexpr int kDocumentPages = kModelA ? 5 : 4;

// The run's sheet callback, and the context it built, for the page that applies the sheet.
PFNPROPSHEETUI g_target = nullptr;
UI_CONTEXT* g_context = nullptr;
DLGPROC g_pageProc = nullptr;

LONG CALLBACK Forward(PPROPSHEETUI_INFO info, LPARAM lp) {
  LONG answer = g_target(info, lp);
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0) g_context = reinterpret_cast<UI_CONTEXT*>(info->UserData);
  if (info && info->Reason == PROPSHEETUI_REASON_DESTROY) winplat::SheetContextReleased();
  return answer;
}

// What a finished page does on OK: apply the sheet.
INT_PTR CALLBACK ApplyingPage(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
    ApplySheetResult(g_context);
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  return g_pageProc ? g_pageProc(page, msg, wp, lp) : FALSE;
}

int ServiceCalls(int code) {
  std::string prefix = "service " + std::to_string(code) + " ->";
  auto steps = winplat::PropertySheetSteps();
  return static_cast<int>(std::count_if(steps.begin(), steps.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

class MODEL_SUITE(Sheets) : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    winplat::ClearPropertySheetCalls();
    winplat::ClearRecordedBroadcasts();
    g_context = nullptr;
    g_pageProc = nullptr;
  }
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    winplat::ClearPropertySheetCalls();
    EntryTest::TearDown();
  }
  // Runs the library over `callback` on a worker, as the platform does for the sheet's caller.
  void Open(PFNPROPSHEETUI callback, LPARAM header) {
    g_target = callback;
    worker_ = std::thread([=, this] { answer_ = CommonPropertySheetUIW(nullptr, Forward, header, &result_); });
  }
  // The shown page applies the sheet on OK, as the pages do.
  static void PageApplies(testkit::Sheet& sheet) {
    HWND page = sheet.Page().hwnd();
    ASSERT_NE(page, nullptr);
    g_pageProc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(page, DWLP_DLGPROC));
    SetWindowLongPtrW(page, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&ApplyingPage));
  }

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::thread worker_;
  LONG answer_ = 0;
  DWORD result_ = 0;
};

TEST_F(MODEL_SUITE(Sheets), DocumentPropertiesWithPromptShowTheDocumentPagesAndCancelLeavesTheOutput) {
  auto in = MarkedDevMode();
  auto out = UntouchedBuffer();
  LONG answer = 0;
  worker_ = std::thread([&] {
    answer = DrvDocumentProperties(nullptr, printer_, name_.data(), &out->dm.dmPublic, &in->dm.dmPublic,
                                   DM_PROMPT | DM_MODIFY | DM_COPY);
  });
  testkit::Sheet sheet = testkit::Sheet::WaitFor(u"");
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet.Frame().Item(ID_APPLY_NOW), nullptr);
  for (int i = 0; i < kDocumentPages; ++i) EXPECT_TRUE(sheet.SelectPage(i)) << i;
  ASSERT_TRUE(sheet.Cancel());
  worker_.join();
  EXPECT_EQ(answer, CPSUI_CANCEL);
  EXPECT_EQ(ServiceCalls(CPSFUNC_ADD_HPROPSHEETPAGE), kDocumentPages);
  EXPECT_EQ(ServiceCalls(CPSFUNC_SET_RESULT), 0);
  auto headers = winplat::PropertySheetHeaders();
  ASSERT_EQ(headers.size(), 1u);
  EXPECT_EQ(headers[0].title, u"");
  EXPECT_EQ(headers[0].flags, 6);
  EXPECT_EQ(headers[0].icon, 64062u);
  EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB));
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

TEST_F(MODEL_SUITE(Sheets), OkCopiesTheEditedDevModeOutOnlyWhenAskedTo) {
  struct Case {
    const char* what;
    DWORD fMode;
    bool copied;
  } const cases[] = {
      {"prompt with copy", DM_PROMPT | DM_MODIFY | DM_COPY, true},
      {"prompt with update", DM_PROMPT | DM_MODIFY | DM_UPDATE, true},
      {"prompt only", DM_PROMPT | DM_MODIFY, false},
  };
  auto in = MarkedDevMode();
  for (const Case& c : cases) {
    winplat::ClearPropertySheetCalls();
    auto out = UntouchedBuffer();
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    h.pdmIn = &in->dm.dmPublic;
    h.pdmOut = &out->dm.dmPublic;
    h.fMode = c.fMode;
    Open(DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&h));
    testkit::Sheet sheet = testkit::Sheet::WaitFor(u"");
    ASSERT_TRUE(sheet) << c.what;
    PageApplies(sheet);
    ASSERT_TRUE(sheet.Ok()) << c.what;
    worker_.join();
    EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_OK)) << c.what;
    if (c.copied) {
      EXPECT_EQ(out->dm.threshold, kMarkedThreshold) << c.what;
      EXPECT_EQ(out->dm.dmPublic.dmSize + out->dm.dmPublic.dmDriverExtra, kDevModeSize) << c.what;
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out->dm.dmPublic.dmDeviceName)), name_) << c.what;
    } else {
      EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB)) << c.what;
    }
  }
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

// The printer sheet's one page has neither template nor procedure, so the library is played here by a
// service function that takes every page.
LONG_PTR CALLBACK TakeEveryPage(HANDLE, UINT function, LPARAM page, LPARAM) {
  if (function == CPSFUNC_ADD_HPROPSHEETPAGE) DestroyPropertySheetPage(reinterpret_cast<HPROPSHEETPAGE>(page));
  return 300;
}

TEST_F(MODEL_SUITE(Sheets), PrinterSheetOkStoresThePrivateValueAndBroadcastsTheChange) {
  for (LRESULT result : {LRESULT{CPSUI_CANCEL}, LRESULT{CPSUI_OK}}) {
    const bool ok = result == CPSUI_OK;
    winplat::ClearRecordedBroadcasts();
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"));
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.pfnComPropSheet = TakeEveryPage;
    info.lParamInit = reinterpret_cast<LPARAM>(&h);
    info.Reason = PROPSHEETUI_REASON_INIT;
    ASSERT_EQ(DrvDevicePropertySheets(&info, 0), 1);
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    EXPECT_EQ(DrvDevicePropertySheets(&info, reinterpret_cast<LPARAM>(&header)), 1);
    EXPECT_EQ(header.Flags, 6);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(header.pTitle), 64717u);
    EXPECT_EQ(header.IconID, 64062u);
    SETRESULT_INFO set{};
    set.cbSize = sizeof set;
    set.Result = result;
    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    EXPECT_EQ(DrvDevicePropertySheets(&info, reinterpret_cast<LPARAM>(&set)), 1);
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(result));
    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(DrvDevicePropertySheets(&info, 0), 1);
    EXPECT_EQ(HasPrinterData(u"Private DevMode"), ok);
    auto sent = winplat::RecordedBroadcasts();
    ASSERT_EQ(sent.size(), ok ? 1u : 0u);
    if (ok) {
      EXPECT_EQ(sent[0].message, static_cast<UINT>(WM_DEVMODECHANGE));
      EXPECT_EQ(sent[0].text, name_);
      EXPECT_EQ(sent[0].flags, static_cast<UINT>(SMTO_ABORTIFHUNG));
      EXPECT_EQ(sent[0].timeout, 300u);
    }
  }
}

TEST_F(MODEL_SUITE(Sheets), CallsWithoutHeaderOrWithAnUnknownReasonFail) {
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1);
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);  // no header
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
  DOCUMENTPROPERTYHEADER h{};
  h.cbSize = sizeof h;
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  for (WORD reason : {WORD{1}, WORD{2}, WORD{3}, WORD{4}}) {
    info.Reason = reason;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1) << reason;  // no context yet
  }
}

}  // namespace
}  // namespace uitest
