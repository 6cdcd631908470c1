// The printer's user-interface library as the spooler's client uses it: the printer events of
// AddPrinterW and DeletePrinter, DeviceCapabilitiesW and DocumentPropertiesW routed to its entries, and
// the library freed after each call. The test driver's library is testui.dll (test_ui.cpp).
#include <compstui.h>
#include <winddiui.h>
#include <winplat/compstui_control.h>
#include <winplat/modules_control.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "spool_fixture.h"
#include "testkit/files.h"

using namespace spooltest;

namespace {

// Makes printing calls as a client would and checks what the user-interface library was asked and
// what came back to the caller. SetUp puts the library and a printer that uses it in place, the
// library logs the calls it receives, and calls() and last_call() read that log back as text to
// compare. For property sheets the tests prepare an answer first, make the call, then inspect the
// recorded sheet call. The log already holds one line when a test body starts, because installing
// the printer is itself an event.
constexpr char16_t kUiPrinter[] = u"UI Printer";
// The tests load the library themselves by this path, to get the addresses of its entries or to
// watch its reference count.
constexpr char16_t kUiLibrary[] = u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\TESTUI.DLL";
// The public DEVMODEW is 220 bytes, so this is 300, the number the log shows as cbOut once the
// library has stated its size.
constexpr LONG kTestDevModeSize = sizeof(DEVMODEW) + 80;

class DriverUiTest : public SpoolTest {
 protected:
  // The order matters: the base fixture comes first, then the library file, then the printer.
  // Installing the printer already calls the library, so its file has to be in the driver folder
  // by then. A failed assertion here makes the test framework skip the test body.
  void SetUp() override {
    SpoolTest::SetUp();
    std::error_code ec;
    // With an error code argument the copy reports failure through ec instead of throwing, and a
    // file already at the target counts as a failure.
    std::filesystem::copy_file(TESTUI_DLL, winplat::SpoolDriverFolder() / "TESTUI.DLL", ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(winplat::InstallPrinterWithDriver("TESTUIDRV.DLL", u"UI Test Driver", kUiPrinter, u"FILE:",
                                                  u"TESTUI.DLL", u"TESTUI.GPD"));
  }

  // The library's calls so far, one line each.
  std::vector<std::string> calls() const {
    // The log is read afresh on each use, so a result is a snapshot, and a test that wants later
    // lines must ask again. A log that does not exist yet gives an empty list, not an error.
    std::vector<std::string> lines;
    auto bytes = testkit::read_file(u"C:\\testui.log");
    if (!bytes) return lines;
    std::istringstream in(std::string(bytes->begin(), bytes->end()));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Gives an empty text when nothing is logged, so a comparison fails with a readable message
  // instead of reading past an empty list.
  std::string last_call() const {
    auto lines = calls();
    return lines.empty() ? "" : lines.back();
  }
};

// The whole log is compared, not just its last line, so an extra event would fail the test as
// surely as a missing one. Adding logs 3 and deleting logs 4.
TEST_F(DriverUiTest, AddingAndDeletingThePrinterAreEventsOfItsLibrary) {
  // This line comes from the installation in SetUp; the test body has not called anything yet.
  EXPECT_EQ(calls(), std::vector<std::string>{"event UI Printer 3 1"});

  // A handle with use access opens, but the right to delete is checked on the handle, before the
  // library hears of it.
  HANDLE user = open(kUiPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(user, nullptr);
  EXPECT_FALSE(DeletePrinter(user));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(calls().size(), 1u);  // a refused deletion is no event

  HANDLE admin = open(kUiPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  EXPECT_TRUE(DeletePrinter(admin));
  EXPECT_EQ(calls(), (std::vector<std::string>{"event UI Printer 3 1", "event UI Printer 4 1"}));
}

// Each case checks three things: the returned number, the exact call the library logged, and which
// words of the output were written.
TEST_F(DriverUiTest, DeviceCapabilitiesAreTheLibrarysAnswers) {
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmFields = DM_COPIES;
  // Seven is returned by the DC_COPIES case, which shows that the caller's DEVMODE reached the
  // library and that its answer came back unchanged.
  dm.dmCopies = 7;
  // The number after the printer name in the expected log line is the capability itself: DC_PAPERS
  // is 2, DC_BINS is 6 and DC_COPIES is 18. The -1 for DC_BINS is the library's own answer, since
  // the call is still logged with a good handle.
  struct {
    WORD cap;
    bool out;
    const DEVMODEW* dm;
    int result;
    std::vector<WORD> written;
    const char* call;
  } const cases[] = {
      {DC_PAPERS, false, nullptr, 2, {}, "caps UI Printer 2 out=0 dm=0 handle=ok"},
      {DC_PAPERS, true, nullptr, 2, {DMPAPER_A4, DMPAPER_A5}, "caps UI Printer 2 out=1 dm=0 handle=ok"},
      {DC_COPIES, false, &dm, 7, {}, "caps UI Printer 18 out=0 dm=1 handle=ok"},
      {DC_BINS, false, nullptr, -1, {}, "caps UI Printer 6 out=0 dm=0 handle=ok"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    // The filler marks words that nobody wrote. Four words leave room behind the two paper sizes.
    std::vector<WORD> out(4, 0xCCCC);
    EXPECT_EQ(DeviceCapabilitiesW(kUiPrinter, nullptr, c.cap, c.out ? reinterpret_cast<LPWSTR>(out.data()) : nullptr,
                                  c.dm),
              c.result);
    EXPECT_EQ(last_call(), c.call);
    for (size_t i = 0; i < c.written.size(); ++i) EXPECT_EQ(out[i], c.written[i]);
    // Looks at the first word after the expected ones. For the two papers that is out[2], so a
    // third word written by the library would show here.
    EXPECT_EQ(out[c.written.size()], 0xCCCC);
  }
}

// All three failures return -1, so the last error is what tells them apart: an unknown name, no
// name at all, and a library file that cannot be loaded.
TEST_F(DriverUiTest, DeviceCapabilitiesFailsWithoutAPrinterOrALibrary) {
  // A value that no call here sets, so the error read afterwards must come from the call itself
  // and not from an earlier one.
  SetLastError(0xBEEF);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  SetLastError(0xBEEF);
  EXPECT_EQ(DeviceCapabilitiesW(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  // The fixture's printer has a placeholder file where its library should be.
  SetLastError(0xBEEF);
  EXPECT_EQ(DeviceCapabilitiesW(kPrinter, nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_EXE_FORMAT));
}

// The caller passes no buffer size to DocumentPropertiesW. The size the library gets as cbOut is
// therefore its own answer to a query made first, and the log shows both calls.
TEST_F(DriverUiTest, DocumentPropertiesHandsTheLibraryAHeaderSizedByItsOwnAnswer) {
  HANDLE h = open(kUiPrinter);
  ASSERT_NE(h, nullptr);
  // The API takes a writable name, so the constant is copied into a string whose data() can be
  // passed.
  std::u16string name = kUiPrinter;
  const std::string query = "sheets UI Printer fMode=0 in=0 out=0 cbOut=0";

  // Mode 0 without buffers asks for the size, which is public part plus private part, here 300.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, 0), kTestDevModeSize);
  EXPECT_EQ(calls().back(), query);

  // Four bytes more than the library needs, all filled, so that a write past the 300 bytes can be
  // seen.
  std::vector<BYTE> out(kTestDevModeSize + 4, 0xCC);
  auto* dm_out = reinterpret_cast<DEVMODEW*>(out.data());
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, name.data(), dm_out, nullptr, DM_OUT_BUFFER), IDOK);
  auto lines = calls();
  ASSERT_GE(lines.size(), 2u);
  // One client call with an output buffer added two log lines: the size query, then the call that
  // fills the buffer.
  EXPECT_EQ(lines[lines.size() - 2], query);
  EXPECT_EQ(lines.back(), "sheets UI Printer fMode=2 in=0 out=1 cbOut=300");
  EXPECT_EQ(dm_out->dmCopies, 1);
  // Index 299 is the last byte of the library's DEVMODE and index 300 the first byte behind it.
  // The first must be written, the second must still hold the filler.
  EXPECT_EQ(out[kTestDevModeSize - 1], 0x5A);
  EXPECT_EQ(out[kTestDevModeSize], 0xCC);

  DEVMODEW in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_COPIES;
  in.dmCopies = 5;
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, name.data(), dm_out, &in, DM_IN_BUFFER | DM_OUT_BUFFER), IDOK);
  // The mode is logged in hexadecimal: DM_IN_BUFFER is 8 and DM_OUT_BUFFER is 2, together A.
  EXPECT_EQ(last_call(), "sheets UI Printer fMode=A in=1 out=1 cbOut=300");
  // The earlier call left 1 in this same buffer, so 5 can only come from the input DEVMODE.
  EXPECT_EQ(dm_out->dmCopies, 5);

  // Without a handle the printer is opened by its name.
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), dm_out, nullptr, DM_OUT_BUFFER), IDOK);
  EXPECT_EQ(last_call(), "sheets UI Printer fMode=2 in=0 out=1 cbOut=300");
}

// With a prompt the library's sheet entry is not called directly but handed to the common
// property-sheet library as a callback. The recorded call is checked for that callback and for the
// owner window.
TEST_F(DriverUiTest, DocumentPropertiesPromptsThroughTheCommonPropertySheetLibrary) {
  // Holding the library keeps it loaded at one address between calls, so the callback recorded
  // later can be compared with the one looked up here.
  HMODULE held = LoadLibraryW(kUiLibrary);
  ASSERT_NE(held, nullptr);
  auto callback = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(held, "DrvDocumentPropertySheets"));
  HANDLE h = open(kUiPrinter);
  ASSERT_NE(h, nullptr);
  std::u16string name = kUiPrinter;
  std::vector<BYTE> out(kTestDevModeSize);
  auto* dm_out = reinterpret_cast<DEVMODEW*>(out.data());
  // A made-up window handle; the test only checks that the same value arrives at the sheet.
  HWND owner = reinterpret_cast<HWND>(uintptr_t(0x1234));
  // Two values decide the answer. A sheet that ran gives IDOK or IDCANCEL by its sheet_result,
  // while an error as result gives -1 even though sheet_result says CPSUI_OK.
  struct {
    LONG result;
    DWORD sheet_result;
    LONG answer;
  } const cases[] = {
      {0, CPSUI_OK, IDOK},
      {0, CPSUI_CANCEL, IDCANCEL},
      {ERR_CPSUI_GETLASTERROR, CPSUI_OK, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Clearing first makes the count of one below belong to this case alone.
    winplat::ClearPropertySheetCalls();
    winplat::SetPropertySheetAnswer(c.result, c.sheet_result);
    EXPECT_EQ(DocumentPropertiesW(owner, h, name.data(), dm_out, nullptr, DM_IN_PROMPT | DM_OUT_BUFFER), c.answer);
    auto sheets = winplat::PropertySheetCalls();
    // Has to stop the test when it fails, since the next lines index the first recorded call.
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].owner, owner);
    EXPECT_EQ(sheets[0].callback, callback);
    EXPECT_EQ(last_call(), "sheets UI Printer fMode=0 in=0 out=0 cbOut=0");  // only the size was asked directly
  }
  winplat::ClearPropertySheetCalls();
  FreeLibrary(held);
}

// Each refusal has its own error code, and the checks show how far a call gets before it is
// refused.
TEST_F(DriverUiTest, DocumentPropertiesRefusesWhatItCannotDo) {
  HANDLE h = open(kUiPrinter);
  ASSERT_NE(h, nullptr);
  std::u16string name = kUiPrinter, missing = u"No Such Printer";
  // The log is not empty here because of the installation, so the count is compared with this one
  // instead of with zero.
  size_t before = calls().size();
  SetLastError(0xBEEF);
  // Output is requested without a buffer to put it in.
  EXPECT_LT(DocumentPropertiesW(nullptr, h, name.data(), nullptr, nullptr, DM_OUT_BUFFER), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(calls().size(), before);  // refused before the library was asked
  SetLastError(0xBEEF);
  EXPECT_LT(DocumentPropertiesW(nullptr, nullptr, missing.data(), nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PRINTER_NAME));
  SetLastError(0xBEEF);
  // The name is a valid printer, yet the call fails: a given handle is used as it is, and the name
  // does not stand in for a bad one.
  EXPECT_LT(DocumentPropertiesW(nullptr, reinterpret_cast<HANDLE>(0x77), name.data(), nullptr, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  // The sheet needs the common property-sheet library.
  winplat::SetVirtualModuleHidden(u"compstui.dll");
  std::vector<BYTE> out(kTestDevModeSize);
  SetLastError(0xBEEF);
  EXPECT_LT(DocumentPropertiesW(nullptr, h, name.data(), reinterpret_cast<DEVMODEW*>(out.data()), nullptr,
                                DM_IN_PROMPT | DM_OUT_BUFFER),
            0);
  EXPECT_EQ(GetLastError(), DWORD(ERROR_MOD_NOT_FOUND));
  // Hiding a module outlasts the call, so it is undone here for whatever needs the sheet library
  // next.
  winplat::SetVirtualModuleHidden(u"compstui.dll", false);
}

// The test's own reference is the measuring point. If a call loaded the library without freeing it
// the count would end above 1, and if it freed once too often the count would fall below.
TEST_F(DriverUiTest, EachCallFreesTheLibraryItLoaded) {
  HMODULE held = LoadLibraryW(kUiLibrary);
  ASSERT_NE(held, nullptr);
  // A count of 1 right after loading also shows that installing the printer left no reference
  // behind.
  ASSERT_EQ(winplat::ModuleReferenceCount(held), 1);
  std::u16string name = kUiPrinter;
  EXPECT_EQ(DeviceCapabilitiesW(kUiPrinter, nullptr, DC_PAPERS, nullptr, nullptr), 2);
  EXPECT_EQ(DocumentPropertiesW(nullptr, nullptr, name.data(), nullptr, nullptr, 0), kTestDevModeSize);
  HANDLE admin = open(kUiPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(admin, nullptr);
  // Deletion belongs in this list because it loads the library too, to send it the event.
  EXPECT_TRUE(DeletePrinter(admin));
  EXPECT_EQ(winplat::ModuleReferenceCount(held), 1);
  FreeLibrary(held);
}

// The platform's printer-properties call: the library's printer sheet through the common property-sheet
// library, told whether the caller may change the printer.
TEST_F(DriverUiTest, PrinterPropertiesRunsTheLibrarysPrinterSheet) {
  // The function is looked up by its exported name in the loaded module, and the module is held
  // until the last call through the pointer is done.
  HMODULE winspool = LoadLibraryW(u"winspool.drv");
  ASSERT_NE(winspool, nullptr);
  auto properties = reinterpret_cast<BOOL(WINAPI*)(HWND, HANDLE)>(GetProcAddress(winspool, "PrinterProperties"));
  ASSERT_NE(properties, nullptr);
  HMODULE held = LoadLibraryW(kUiLibrary);
  ASSERT_NE(held, nullptr);
  auto callback = reinterpret_cast<PFNPROPSHEETUI>(GetProcAddress(held, "DrvDevicePropertySheets"));
  HWND owner = reinterpret_cast<HWND>(uintptr_t(0x1234));
  // Cancelling the sheet still gives TRUE; of these cases only the error result gives FALSE. The
  // flag depends on the handle's access alone: use access sets DPS_NOPERMISSION, full access sets
  // nothing.
  struct {
    ACCESS_MASK access;
    LONG result;
    BOOL answer;
    WORD flags;
  } const cases[] = {
      {PRINTER_ALL_ACCESS, CPSUI_OK, TRUE, 0},
      {PRINTER_ACCESS_USE, CPSUI_CANCEL, TRUE, DPS_NOPERMISSION},
      {PRINTER_ALL_ACCESS, ERR_CPSUI_GETLASTERROR, FALSE, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    HANDLE h = open(kUiPrinter, c.access);
    ASSERT_NE(h, nullptr);
    winplat::ClearPropertySheetCalls();
    // Asks for this many bytes of the header to be kept with the recorded call, so its fields can
    // be examined after the function has returned.
    winplat::SetPropertySheetHeaderCopy(sizeof(DEVICEPROPERTYHEADER));
    winplat::SetPropertySheetAnswer(c.result, CPSUI_OK);
    EXPECT_EQ(properties(owner, h), c.answer);
    auto sheets = winplat::PropertySheetCalls();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].owner, owner);
    EXPECT_EQ(sheets[0].callback, callback);
    DEVICEPROPERTYHEADER header{};
    ASSERT_EQ(sheets[0].header.size(), sizeof header);
    // The recorded header is a plain run of bytes; copying it into a real structure avoids reading
    // fields through a pointer of the wrong type.
    std::memcpy(&header, sheets[0].header.data(), sizeof header);
    EXPECT_EQ(header.cbSize, sizeof header);
    EXPECT_EQ(header.Flags, c.flags);
    EXPECT_EQ(header.hPrinter, h);
    // The copy holds the pointer but not the text behind it, so it is compared with null and not
    // followed.
    EXPECT_NE(header.pszPrinterName, nullptr);
  }
  // Empties the record so that the check near the end covers just the two failing calls: a bad
  // handle and a hidden sheet library must both fail before any sheet is recorded.
  winplat::ClearPropertySheetCalls();
  SetLastError(0xBEEF);
  EXPECT_FALSE(properties(nullptr, reinterpret_cast<HANDLE>(0x77)));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  winplat::SetVirtualModuleHidden(u"compstui.dll");
  EXPECT_FALSE(properties(nullptr, open(kUiPrinter)));
  winplat::SetVirtualModuleHidden(u"compstui.dll", false);
  EXPECT_TRUE(winplat::PropertySheetCalls().empty());
  FreeLibrary(held);
  FreeLibrary(winspool);
}

}  // namespace
