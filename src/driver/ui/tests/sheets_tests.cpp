// The document and printer sheets opened for real and worked by the scripted user: the pages each
// sheet shows, what OK and Cancel leave in the caller's DEVMODE and in the printer's data.
#include <compstui.h>
#include <gtest/gtest.h>
#include <prsht.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/propsheet_control.h>
#include <winplat/spool_control.h>
#include <winplat/ui_agent_control.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "driver/ui/printer_properties.h"
#include "driver/ui/sheet_support.h"
#include "entry_fixture.h"
#include "testkit/scripted_sheet.h"

namespace uitest {
namespace {

// One page more on model A. The number doubles as the count of add-page service calls expected,
// because each page goes to the library in a call of its own.
constexpr int kDocumentPages = kModelA ? 5 : 4;

// Serves both to find the printer sheet's window and to check its caption. The document sheets are
// awaited with an empty string instead, since the header they report has an empty title.
const std::u16string kPrinterSheetTitle = kModelA ? u"ORBELL VT-M3100" : u"ORBELL VT-M220";
const char16_t kUiPrinter[] = u"UI Printer";

// The run's sheet callback, and the context it built, for the page that applies the sheet.
PFNPROPSHEETUI g_target = nullptr;
// Borrowed, not owned: Forward takes it from a successful initialisation and does not clear it
// when the sheet ends, so it may be followed only while a sheet is open. SetUp resets it between
// tests.
UI_CONTEXT* g_context = nullptr;
// The page's own dialog procedure, kept by PageApplies so that ApplyingPage can hand on what it
// does not handle itself.
DLGPROC g_pageProc = nullptr;
// What the callback answered for a reason it does not know, asked beside the header reason.
LONG g_unknownReason = 0;

// Stands between the property-sheet library and the callback under test. The callback's answer
// goes back unchanged; on the way the context is noted, an unknown reason is tried out and the
// release of the context is reported.
LONG CALLBACK Forward(PPROPSHEETUI_INFO info, LPARAM lp) {
  LONG answer = g_target(info, lp);
  // UserData is read after the call because the callback fills it in during initialisation, and
  // only a positive answer means that the context lives on.
  if (info && info->Reason == PROPSHEETUI_REASON_INIT && answer > 0) g_context = reinterpret_cast<UI_CONTEXT*>(info->UserData);
  if (info && info->Reason == PROPSHEETUI_REASON_GET_INFO_HEADER) {
    // A copy carries the odd reason, so the library's own record keeps the real one. The copied
    // UserData still leads to the live context, which makes the reason the only thing wrong with
    // the call.
    PROPSHEETUI_INFO other = *info;
    other.Reason = 4;
    g_unknownReason = g_target(&other, 0);
  }
  // A failed initialisation has released the context as the sheet's end does.
  if (info && (info->Reason == PROPSHEETUI_REASON_DESTROY || (info->Reason == PROPSHEETUI_REASON_INIT && answer <= 0)))
    winplat::SheetContextReleased();
  return answer;
}

// What a finished page does on OK: apply the sheet.
INT_PTR CALLBACK ApplyingPage(HWND page, UINT msg, WPARAM wp, LPARAM lp) {
  // The message is tested first because lParam points to an NMHDR only for WM_NOTIFY.
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == PSN_APPLY) {
    ApplySheetResult(g_context);
    // A dialog procedure hands back a notification's result through DWLP_MSGRESULT; its TRUE only
    // says the message was handled. PSNRET_NOERROR lets the sheet go on and close.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
  }
  // FALSE leaves the message to the default dialog handling when no page procedure has been saved.
  return g_pageProc ? g_pageProc(page, msg, wp, lp) : FALSE;
}

// Counts log lines such as "service 0 -> 257". The arrow belongs to the prefix so that code 1 does
// not also match 10 or 11. A refused call, "service 0 -> 0", is counted too.
int ServiceCalls(int code) {
  std::string prefix = "service " + std::to_string(code) + " ->";
  auto steps = winplat::PropertySheetSteps();
  return static_cast<int>(std::count_if(steps.begin(), steps.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; }));
}

// A sheet call returns only when its sheet has closed, so it runs on worker_ while the test thread
// plays the user. What the worker writes is read after the join, which also orders the two
// threads.
class MODEL_SUITE(Sheets) : public EntryTest {
 protected:
  // The call log and the broadcasts start empty, so the tests can compare exact counts, and
  // pointers left by an earlier test's sheet are dropped.
  void SetUp() override {
    EntryTest::SetUp();
    winplat::ClearPropertySheetCalls();
    winplat::ClearRecordedBroadcasts();
    g_context = nullptr;
    g_pageProc = nullptr;
  }
  // The join comes first: a test that stops at a failed assertion may leave the worker running,
  // and destroying a joinable std::thread ends the process.
  void TearDown() override {
    if (worker_.joinable()) worker_.join();
    winplat::ClearPropertySheetCalls();
    EntryTest::TearDown();
  }
  // Runs the library over `callback` on a worker, as the platform does for the sheet's caller.
  void Open(PFNPROPSHEETUI callback, LPARAM header) {
    // Set before the thread starts, because Forward reads it on the worker.
    g_target = callback;
    // Only the LPARAM is copied, not the header it points to, so the caller's header has to
    // outlive the join.
    worker_ = std::thread([=, this] { answer_ = CommonPropertySheetUIW(nullptr, Forward, header, &result_); });
  }
  // An application's prompting DocumentPropertiesW on a worker, over the installed library; the sheet it
  // shows.
  testkit::Sheet Prompt(HANDLE printer, DEVMODE_BUFFER* in, DEVMODE_BUFFER* out, LONG* answer) {
    // The pointers are captured by value, but the buffers and the answer belong to the test and
    // must last until the worker is joined.
    worker_ = std::thread([=] {
      *answer = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(kUiPrinter), &out->dm.dmPublic,
                                    &in->dm.dmPublic, DM_IN_PROMPT | DM_IN_BUFFER | DM_OUT_BUFFER);
    });
    return testkit::Sheet::WaitFor(u"");
  }
  // The shown page applies the sheet on OK, as the pages do.
  static void PageApplies(testkit::Sheet& sheet) {
    // Subclasses just the page now showing; other pages keep their own procedures. A test calls it
    // between the appearance of the sheet and OK.
    HWND page = sheet.Page().hwnd();
    ASSERT_NE(page, nullptr);
    // Saved before the swap, since the window lives on the worker thread and a message could reach
    // ApplyingPage as soon as it is installed.
    g_pageProc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(page, DWLP_DLGPROC));
    SetWindowLongPtrW(page, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(&ApplyingPage));
  }

  // The printer "UI Printer" whose driver's user-interface file is the built library, installed as the
  // installer does and opened with full access.
  HANDLE InstallUiPrinter() {
    // Only the bare file name is passed to the installation, so the library is first copied into
    // the spooler's driver folder under that name.
    std::u16string file = std::filesystem::path(UI_LIBRARY_DLL).filename().u16string();
    std::error_code ec;
    std::filesystem::copy_file(UI_LIBRARY_DLL, winplat::SpoolDriverFolder() / file,
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    EXPECT_TRUE(
        winplat::InstallPrinterWithDriver("ORBGDI.DLL", u"ORBELL UI Driver", kUiPrinter, u"FILE:", file, u"ORB.GPD"))
        << GetLastError();
    HANDLE h = nullptr;
    // Full access is needed because the tests delete and expect to store printer data through this
    // handle.
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kUiPrinter), &h, &full)) << GetLastError();
    // The caller closes the handle. It is null when the printer could not be opened, which the
    // tests assert against.
    return h;
  }

  testkit::RobotAnswers robot_;
  testkit::StrictSheets strict_;
  std::thread worker_;
  // What CommonPropertySheetUIW itself returned, as opposed to result_, which receives the CPSUI_
  // code of the sheet. Both are written by the worker in Open.
  LONG answer_ = 0;
  DWORD result_ = 0;
};

// Runs the same checks over two entry points, the advanced call and the prompting one, which are
// expected to show the same pages and to treat Cancel alike.
TEST_F(MODEL_SUITE(Sheets), DocumentPropertiesWithPromptShowTheDocumentPagesAndCancelLeavesTheOutput) {
  auto in = MarkedDevMode();
  for (bool advanced : {false, true}) {
    SCOPED_TRACE(advanced ? "advanced document properties" : "document properties with prompt");
    winplat::ClearPropertySheetCalls();
    auto out = UntouchedBuffer();
    // CPSUI_CANCEL is zero, so a start value of zero could not be told from a real answer.
    LONG answer = -1;
    worker_ = std::thread([&] {
      answer = advanced ? DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), &out->dm.dmPublic, &in->dm.dmPublic)
                        : DrvDocumentProperties(nullptr, printer_, name_.data(), &out->dm.dmPublic, &in->dm.dmPublic,
                                                DM_PROMPT | DM_MODIFY | DM_COPY);
    });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(u"");
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet.Frame().Item(ID_APPLY_NOW), nullptr);
    // A property sheet creates a page's dialog when the page is first selected, so visiting all of
    // them makes each template and procedure run.
    for (int i = 0; i < kDocumentPages; ++i) EXPECT_TRUE(sheet.SelectPage(i)) << i;
    ASSERT_TRUE(sheet.Cancel());
    worker_.join();
    EXPECT_EQ(answer, CPSUI_CANCEL);
    EXPECT_EQ(ServiceCalls(CPSFUNC_ADD_HPROPSHEETPAGE), kDocumentPages);
    // A cancelled sheet sets no result of its own; the caller still receives CPSUI_CANCEL.
    EXPECT_EQ(ServiceCalls(CPSFUNC_SET_RESULT), 0);
    auto headers = winplat::PropertySheetHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].title, u"");
    EXPECT_EQ(headers[0].flags, 6);
    EXPECT_EQ(headers[0].icon, 64062u);
    // The buffer's fill pattern, read as a signed 32-bit number. Finding it intact shows that
    // Cancel wrote nothing to this field.
    EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB));
  }
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

// Gives the sheet callback to the property-sheet library directly, so each case can choose the
// mode bits in the header. Either DM_COPY or DM_UPDATE is enough for the output to be written on
// OK; DM_PROMPT with DM_MODIFY is not.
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
    // Must come before OK, because the replaced procedure is what calls ApplySheetResult when
    // PSN_APPLY arrives.
    PageApplies(sheet);
    ASSERT_TRUE(sheet.Ok()) << c.what;
    worker_.join();
    // The sheet reports OK in all three cases, including the one that copies nothing, so the
    // result alone does not tell a caller that the output was filled.
    EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_OK)) << c.what;
    if (c.copied) {
      EXPECT_EQ(out->dm.threshold, kMarkedThreshold) << c.what;
      // The public part and the driver's extra bytes together have to make up the full structure,
      // or a caller would allocate too little when copying it.
      EXPECT_EQ(out->dm.dmPublic.dmSize + out->dm.dmPublic.dmDriverExtra, kDevModeSize) << c.what;
      EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out->dm.dmPublic.dmDeviceName)), name_) << c.what;
    } else {
      EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB)) << c.what;
    }
  }
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

// An application's DocumentPropertiesW with a prompt reaches the library installed as the printer's
// driver file, which shows its document sheet through the common property-sheet library.
TEST_F(MODEL_SUITE(Sheets), AnApplicationsPromptOpensTheInstalledLibrarysSheet) {
  HANDLE h = InstallUiPrinter();
  ASSERT_NE(h, nullptr);
  auto in = MarkedDevMode();
  auto out = UntouchedBuffer();
  LONG answer = 0;
  testkit::Sheet sheet = Prompt(h, in.get(), out.get(), &answer);
  ASSERT_TRUE(sheet);
  for (int i = 0; i < kDocumentPages; ++i) EXPECT_TRUE(sheet.SelectPage(i)) << i;
  ASSERT_TRUE(sheet.Cancel());
  worker_.join();
  // The platform's call answers with a dialog button code, IDCANCEL, where the driver's own entry
  // points above answer CPSUI_CANCEL.
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_EQ(ServiceCalls(CPSFUNC_ADD_HPROPSHEETPAGE), kDocumentPages);
  EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB));
  ClosePrinter(h);
}

// Leaves the pages' own procedures in place, so the values travel the whole way: from the
// controls, through OK, into the application's output buffer.
TEST_F(MODEL_SUITE(Sheets), AnApplicationsPromptHandsBackWhatThePersonChoseOnOk) {
  HANDLE h = InstallUiPrinter();
  ASSERT_NE(h, nullptr);
  auto in = MarkedDevMode();
  auto out = UntouchedBuffer();
  LONG answer = 0;
  testkit::Sheet sheet = Prompt(h, in.get(), out.get(), &answer);
  ASSERT_TRUE(sheet);
  ASSERT_TRUE(sheet.SelectPage(1));  // graphics: black-and-white mode at the highest threshold
  testkit::Dialog graphics = sheet.Page();
  // The id of the clicked control is also the value expected in ditherId below; renumbering the
  // control would change what is stored in the DEVMODE.
  ASSERT_TRUE(graphics.Click(208));
  ASSERT_TRUE(graphics.Slide(211, 255));
  ASSERT_TRUE(sheet.Ok());
  worker_.join();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(out->dm.ditherId, 208);
  EXPECT_EQ(out->dm.threshold, 255);
  EXPECT_EQ(out->dm.dmPublic.dmSize + out->dm.dmPublic.dmDriverExtra, kDevModeSize);
  ClosePrinter(h);
}

// The printer sheet as a person opens it from the legacy entry: one page (the library's own, since the
// driver's has neither template nor procedure), titled with the model's name.
TEST_F(MODEL_SUITE(Sheets), PrinterPropertiesOkStoresThePrivateValueAndTellsEveryWindow) {
  // The answer follows the button, while storing needs both OK and the right to change the
  // printer. The third row separates the two: OK answers TRUE although nothing is stored.
  struct Case {
    const char* what;
    bool fullAccess;
    bool ok;
    BOOL answer;
    bool stored;
  } const cases[] = {
      {"administrator, OK", true, true, TRUE, true},
      {"administrator, Cancel", true, false, FALSE, false},
      {"user without the right to change the printer, OK", false, true, TRUE, false},
  };
  HANDLE useOnly = OpenForUse();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winplat::ClearPropertySheetCalls();
    winplat::ClearRecordedBroadcasts();
    // Removes what an earlier case stored, which would otherwise pass for this case's result. The
    // return value is ignored because the value may not exist.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"));
    // Neither TRUE nor FALSE, so an answer that was never written matches no case.
    BOOL answer = -1;
    HANDLE h = c.fullAccess ? printer_ : useOnly;
    worker_ = std::thread([&] { answer = PrinterProperties(nullptr, h); });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(kPrinterSheetTitle);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet.Frame().Caption(), kPrinterSheetTitle);
    EXPECT_EQ(sheet.Frame().Item(ID_APPLY_NOW), nullptr);
    EXPECT_TRUE(sheet.Page());
    ASSERT_TRUE(c.ok ? sheet.Ok() : sheet.Cancel());
    worker_.join();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(ServiceCalls(CPSFUNC_ADD_HPROPSHEETPAGE), 1);
    EXPECT_EQ(ServiceCalls(CPSFUNC_ADD_PCOMPROPSHEETUIW), 0);
    EXPECT_EQ(ServiceCalls(CPSFUNC_SET_RESULT), c.ok ? 1 : 0);
    auto headers = winplat::PropertySheetHeaders();
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].title, kPrinterSheetTitle);
    EXPECT_EQ(headers[0].flags, 6);
    EXPECT_EQ(headers[0].icon, 64062u);
    DWORD type = 0, needed = 0;
    BYTE value[16] = {};
    // Read back through printer_ in every case, also when the sheet ran on the handle with fewer
    // rights.
    DWORD rc = GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"), &type, value, sizeof value, &needed);
    EXPECT_EQ(rc == ERROR_SUCCESS, c.stored);
    if (c.stored) {
      EXPECT_EQ(needed, 4u);
    }
    auto sent = winplat::RecordedBroadcasts();
    // The announcement depends on OK alone: the user without the right to store still causes one
    // broadcast, and Cancel causes none.
    ASSERT_EQ(sent.size(), c.ok ? 1u : 0u);
    if (c.ok) {
      EXPECT_EQ(sent[0].message, static_cast<UINT>(WM_DEVMODECHANGE));
      EXPECT_EQ(sent[0].text, name_);
      EXPECT_EQ(sent[0].flags, static_cast<UINT>(SMTO_ABORTIFHUNG));
      EXPECT_EQ(sent[0].timeout, 300u);
    }
  }
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

// The platform's printer-properties call reaches the installed library's printer sheet, which names
// the printer itself in the change it announces.
TEST_F(MODEL_SUITE(Sheets), AnApplicationsPrinterPropertiesOpensTheInstalledLibrarysPrinterSheet) {
  HANDLE h = InstallUiPrinter();
  ASSERT_NE(h, nullptr);
  // Fetched by name from winspool.drv to go through the platform, unlike the test above, which
  // calls PrinterProperties directly.
  HMODULE winspool = LoadLibraryW(u"winspool.drv");
  auto properties = reinterpret_cast<BOOL(WINAPI*)(HWND, HANDLE)>(GetProcAddress(winspool, "PrinterProperties"));
  ASSERT_NE(properties, nullptr);
  for (bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    winplat::ClearRecordedBroadcasts();
    DeletePrinterDataW(h, const_cast<LPWSTR>(u"Private DevMode"));
    BOOL answer = FALSE;
    worker_ = std::thread([&] { answer = properties(nullptr, h); });
    testkit::Sheet sheet = testkit::Sheet::WaitFor(kPrinterSheetTitle);
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(ok ? sheet.Ok() : sheet.Cancel());
    worker_.join();
    // TRUE for Cancel as well, where the direct entry answers FALSE. An application can't learn
    // from this call which button was pressed.
    EXPECT_TRUE(answer);
    DWORD type = 0, needed = 0;
    BYTE value[16] = {};
    EXPECT_EQ(GetPrinterDataW(h, const_cast<LPWSTR>(u"Private DevMode"), &type, value, sizeof value, &needed) ==
                  ERROR_SUCCESS,
              ok);
    auto sent = winplat::RecordedBroadcasts();
    ASSERT_EQ(sent.size(), ok ? 1u : 0u);
    if (ok) {
      EXPECT_EQ(needed, 4u);
      EXPECT_EQ(sent[0].text, kUiPrinter);
    }
  }
  FreeLibrary(winspool);
  ClosePrinter(h);
}

// What the printer sheet's context makes of the header's permission flag, and a reason no sheet has.
TEST_F(MODEL_SUITE(Sheets), ThePrinterSheetsContextIsReadOnlyWithoutPermission) {
  // The same header with and without DPS_NOPERMISSION; only canEdit may differ between the two
  // runs.
  for (WORD flags : {WORD{0}, WORD{DPS_NOPERMISSION}}) {
    winplat::ClearPropertySheetCalls();
    // Reset for each run, so the -1 expected below has to come from this run's probe in Forward.
    g_unknownReason = 0;
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.Flags = flags;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    Open(DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&h));
    testkit::Sheet sheet = testkit::Sheet::WaitFor(kPrinterSheetTitle);
    ASSERT_TRUE(sheet) << flags;
    // Initialisation comes before the window appears, so Forward has already noted the context by
    // the time the sheet is found.
    ASSERT_NE(g_context, nullptr);
    EXPECT_EQ(g_context->canEdit, flags ? 0 : 1) << flags;
    EXPECT_EQ(g_context->sheetKind, 3) << flags;
    EXPECT_EQ(g_unknownReason, -1) << flags;
    ASSERT_TRUE(sheet.Cancel());
    worker_.join();
    EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_CANCEL));
  }
}

// A page the library does not take: the context goes at once and no page ever runs on it.
TEST_F(MODEL_SUITE(Sheets), APageTheLibraryRefusesReleasesTheContextAndFailsTheSheet) {
  struct Case {
    const char* what;
    bool printerSheet;
    unsigned passing;  // pages added before the refused one
    // The expected log, in order. For the document sheet the first page is taken (257) and the
    // second refused (0); initialisation (reason 0) then answers -1. The library still sends the
    // destroy reason (2), which gets -1 because the context is already gone.
    std::vector<std::string> steps;
  } const cases[] = {
      {"printer sheet", true, 0, {"service 0 -> 0", "reason 0 -> -1", "reason 2 -> -1"}},
      {"document sheet, second page", false, 1, {"service 0 -> 257", "service 0 -> 0", "reason 0 -> -1", "reason 2 -> -1"}},
  };
  auto out = UntouchedBuffer();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winplat::ClearPropertySheetCalls();
    // Lets the given number of add-page calls through and refuses the next one.
    winplat::FailPropertySheetService(CPSFUNC_ADD_HPROPSHEETPAGE, c.passing);
    DEVICEPROPERTYHEADER device{};
    device.cbSize = sizeof device;
    device.hPrinter = printer_;
    device.pszPrinterName = name_.data();
    DOCUMENTPROPERTYHEADER document{};
    document.cbSize = sizeof document;
    document.hPrinter = printer_;
    document.pszPrinterName = name_.data();
    document.pdmOut = &out->dm.dmPublic;
    document.fMode = DM_PROMPT | DM_COPY;
    if (c.printerSheet)
      Open(DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&device));
    else
      Open(DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&document));
    // No scripted user here: the sheet never opens, so the worker finishes by itself.
    worker_.join();
    EXPECT_EQ(answer_, CPSUI_CANCEL);
    EXPECT_EQ(result_, static_cast<DWORD>(CPSUI_CANCEL));
    EXPECT_EQ(winplat::PropertySheetSteps(), c.steps);
  }
  EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB));
  EXPECT_TRUE(winplat::LateSheetCalls().empty());
}

// Calls the callbacks directly, without the property-sheet library, so nothing has run an
// initialisation and UserData stays zero.
TEST_F(MODEL_SUITE(Sheets), CallsWithoutHeaderOrWithAnUnknownReasonFail) {
  PROPSHEETUI_INFO info{};
  info.cbSize = sizeof info;
  EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1);
  EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);  // no header
  EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);
  DOCUMENTPROPERTYHEADER h{};
  h.cbSize = sizeof h;
  // With a header in place the calls below can no longer fail for the lack of one; what is missing
  // now is the context.
  info.lParamInit = reinterpret_cast<LPARAM>(&h);
  for (WORD reason : {WORD{1}, WORD{2}, WORD{3}, WORD{4}}) {
    info.Reason = reason;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1) << reason;  // no context yet
  }
}

}  // namespace
}  // namespace uitest
