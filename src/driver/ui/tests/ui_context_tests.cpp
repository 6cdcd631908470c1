// The sheet context: how it is built from the headers, checked, reported on failure and released.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <winddiui.h>
#include <winplat/control.h>
#include <winplat/memory_control.h>
#include <winplat/modules_control.h>
#include <winplat/spool_control.h>

#include "driver/common/devmode.h"
#include "driver/common/module_info.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/option_items.h"
#include "driver/ui/page_procedures.h"
#include "testkit/strings.h"
#include "testkit/ui_agent.h"
#include "ui_test_support.h"

namespace {

constexpr const char16_t* kPrinter = u"Orbell Label Printer";
constexpr const char16_t* kDriver = u"Orbell Sheet Driver";
constexpr const char16_t* kHelpName = u"ORBSHEET.CHM";

// The folder without its version part; the help file test adds the "3" itself.
std::u16string DriverDirectory() {
  WCHAR dir[MAX_PATH] = {};
  DWORD needed = 0;
  // EXPECT rather than ASSERT, because a function that returns a value can't use ASSERT. After a
  // failure the zeroed buffer gives an empty path.
  EXPECT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(dir), sizeof(dir), &needed));
  return dir;
}

// Gives each test a machine with one driver that has a help file, one printer using it and a
// handle with full access. Contexts made through Build belong to the fixture.
class MODEL_SUITE(UiContextTest) : public testkit::MachineTest {
 protected:
  // The order matters: the printer names its driver and the handle names the printer, so each step
  // needs the one before it.
  void SetUp() override {
    MachineTest::SetUp();
    InstallDriverWithHelp();
    ASSERT_TRUE(winplat::InstallPrinter(kPrinter, kDriver, u"LPT1:")) << GetLastError();
    PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinter), &printer_, &full)) << GetLastError();
  }
  void TearDown() override {
    for (UI_CONTEXT* c : built_) ReleaseUiContext(c);
    if (printer_) ClosePrinter(printer_);
    // Undoes the program path that the Explorer cases set, so it doesn't reach a later test.
    winplat::SetProgramPath(u"");
    MachineTest::TearDown();
  }

  void InstallDriverWithHelp() {
    std::u16string dir = DriverDirectory();
    // AddPrinterDriverW is given bare names and expects the files in the driver directory, so they
    // are written first. Placeholder text will do, as these tests only need the files to exist.
    for (const char16_t* file : {u"ORBSHEET.DLL", u"ORBSHEETUI.DLL", u"ORBSHEET.GPD", kHelpName})
      std::ofstream(host(dir + u"\\" + file)) << "placeholder";
    DRIVER_INFO_3W info{};
    // This version is also the name of the subfolder in which the help file is expected later.
    info.cVersion = 3;
    info.pName = const_cast<LPWSTR>(kDriver);
    info.pDriverPath = const_cast<LPWSTR>(u"ORBSHEET.DLL");
    info.pDataFile = const_cast<LPWSTR>(u"ORBSHEET.GPD");
    info.pConfigFile = const_cast<LPWSTR>(u"ORBSHEETUI.DLL");
    info.pHelpFile = const_cast<LPWSTR>(kHelpName);
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }

  // A header for the fixture's printer. It only points at the two DEVMODEs, which the test has to
  // keep alive through the build.
  DOCUMENTPROPERTYHEADER Document(DWORD fMode, DEVMODEW* in = nullptr, DEVMODEW* out = nullptr, DWORD cbOut = 0) {
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof(h);
    h.hPrinter = printer_;
    h.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    h.pdmIn = in;
    h.pdmOut = out;
    h.cbOut = cbOut;
    h.fMode = fMode;
    return h;
  }
  // The counterpart for the printer sheet, which has neither mode bits nor DEVMODEs.
  DEVICEPROPERTYHEADER Device(WORD flags = 0) {
    DEVICEPROPERTYHEADER h{};
    h.cbSize = sizeof(h);
    h.Flags = flags;
    h.hPrinter = printer_;
    h.pszPrinterName = const_cast<LPWSTR>(kPrinter);
    return h;
  }
  // Records the context for release in TearDown. A test that releases its context itself calls
  // BuildUiContext directly, as otherwise it would be released twice.
  UI_CONTEXT* Build(const DOCUMENTPROPERTYHEADER* d, const DEVICEPROPERTYHEADER* v) {
    UI_CONTEXT* c = BuildUiContext(d, v);
    if (c) built_.push_back(c);
    return c;
  }
  void Forget(UI_CONTEXT* c) { std::erase(built_, c); }
  // The printer's own DEVMODE as a caller would pass it.
  std::vector<BYTE> PrinterDevMode() {
    // Sized for the public part and the driver's private part together, since the merge runs in
    // whole-buffer mode. With no input DEVMODE, the result holds the printer's own settings.
    std::vector<BYTE> dm(sizeof(DEVMODE_BUFFER));
    EXPECT_EQ(GetMergedDevMode(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, printer_, kPrinter,
                               kMergeModeWholeBuffer),
              1);
    return dm;
  }
  // Platform 2 is the NT family and product type 1 a workstation, so the cases differ only in the
  // version number.
  static void SetOs(const char* major, const char* minor) {
    winplat::SetMachineSetting("os", "MajorVersion", major);
    winplat::SetMachineSetting("os", "MinorVersion", minor);
    winplat::SetMachineSetting("os", "PlatformId", "2");
    winplat::SetMachineSetting("os", "ProductType", "1");
  }
  static std::u16string ExplorerPath() {
    WCHAR dir[MAX_PATH] = {};
    GetWindowsDirectoryW(dir, MAX_PATH);
    return std::u16string(dir) + u"\\EXPLORER.exe";
  }

  HANDLE printer_ = nullptr;
  // The contexts that TearDown still has to release.
  std::vector<UI_CONTEXT*> built_;
};

// Advanced (0x10) beats user default (0x40), and 0x20 takes away the edit right whatever the kind.
// Without those kind bits, Explorer on Windows 2000 is taken to mean user defaults, provided it
// passes one DEVMODE as both input and output and no output size.
TEST_F(MODEL_SUITE(UiContextTest), SheetKindAndEditRightFollowTheHeader) {
  std::vector<BYTE> dm = PrinterDevMode();
  auto* same = reinterpret_cast<DEVMODEW*>(dm.data());
  // Equal in content but at another address, which shows that the two-DEVMODE case is decided by
  // comparing pointers.
  std::vector<BYTE> other = dm;
  auto* second = reinterpret_cast<DEVMODEW*>(other.data());
  struct Case {
    const char* what;
    DWORD fMode;
    bool windows2000;
    bool explorer;
    DEVMODEW* in;
    DEVMODEW* out;
    DWORD cbOut;
    // 0 for the document sheet, 1 for the advanced one and 2 for the user defaults.
    INT32 kind;
    INT32 canEdit;
  };
  const Case cases[] = {
      {"plain", 0, false, false, nullptr, nullptr, 0, 0, 1},
      {"advanced", 0x10, false, false, nullptr, nullptr, 0, 1, 1},
      {"user default", 0x40, false, false, nullptr, nullptr, 0, 2, 1},
      {"advanced wins over user default", 0x50, false, false, nullptr, nullptr, 0, 1, 1},
      {"no permission", 0x20, false, false, nullptr, nullptr, 0, 0, 0},
      {"advanced without permission", 0x30, false, false, nullptr, nullptr, 0, 1, 0},
      {"explorer on Windows 2000", DM_IN_BUFFER | DM_OUT_BUFFER, true, true, same, same, 0, 2, 1},
      {"explorer on Windows XP", DM_IN_BUFFER | DM_OUT_BUFFER, false, true, same, same, 0, 0, 1},
      {"another program on Windows 2000", DM_IN_BUFFER | DM_OUT_BUFFER, true, false, same, same, 0, 0, 1},
      {"two DEVMODEs", DM_IN_BUFFER | DM_OUT_BUFFER, true, true, same, second, 0, 0, 1},
      {"an output size", DM_IN_BUFFER | DM_OUT_BUFFER, true, true, same, same, sizeof(DEVMODE_BUFFER), 0, 1},
      {"explorer asking for advanced", 0x10, true, true, nullptr, nullptr, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Version 5.0 is Windows 2000 and 5.1 is Windows XP.
    if (c.windows2000)
      SetOs("5", "0");
    else
      SetOs("5", "1");
    // Set in every round, also for other programs, so that one case's Explorer path does not carry
    // over into the next.
    winplat::SetProgramPath(c.explorer ? ExplorerPath() : u"");
    DOCUMENTPROPERTYHEADER h = Document(c.fMode, c.in, c.out, c.cbOut);
    UI_CONTEXT* ctx = Build(&h, nullptr);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->sheetKind, c.kind);
    EXPECT_EQ(ctx->canEdit, c.canEdit);
    // The mode bits are kept as they came, even where the kind was worked out from the calling
    // program instead.
    EXPECT_EQ(ctx->fModeCopy, c.fMode);
    EXPECT_EQ(ctx->printerHandle, printer_);
  }
  // A device header gives the printer sheet whatever else holds. DPS_NOPERMISSION plays the part
  // that 0x20 plays for documents, and having no mode bits leaves the copy at zero.
  DEVICEPROPERTYHEADER device = Device(DPS_NOPERMISSION);
  UI_CONTEXT* ctx = Build(nullptr, &device);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(ctx->sheetKind, kSheetPrinter);
  EXPECT_EQ(ctx->canEdit, 0);
  EXPECT_EQ(ctx->fModeCopy, 0u);
}

// A name in the header wins. Without one, a document header's handle is used to ask the spooler,
// while a device header's handle is not, so its name stays empty.
TEST_F(MODEL_SUITE(UiContextTest), PrinterNameComesFromTheHeaderOrTheSpooler) {
  DOCUMENTPROPERTYHEADER named = Document(0);
  DOCUMENTPROPERTYHEADER byHandle = Document(0);
  byHandle.pszPrinterName = nullptr;
  // Copied after the name was removed, so this header lacks both name and handle. The context is
  // still built, with an empty name.
  DOCUMENTPROPERTYHEADER neither = byHandle;
  neither.hPrinter = nullptr;
  // Longer than the field on purpose: 300 characters are cut to 259, which leaves room for the
  // terminator in 260.
  std::u16string longName(300, u'N');
  DOCUMENTPROPERTYHEADER tooLong = Document(0);
  tooLong.pszPrinterName = longName.data();
  DEVICEPROPERTYHEADER deviceByHandle = Device();
  deviceByHandle.pszPrinterName = nullptr;
  struct Case {
    const char* what;
    const DOCUMENTPROPERTYHEADER* document;
    const DEVICEPROPERTYHEADER* device;
    std::u16string name;
  };
  const Case cases[] = {
      {"the header's", &named, nullptr, kPrinter},
      {"level-1 information", &byHandle, nullptr, kPrinter},
      {"neither", &neither, nullptr, u""},
      {"cut to the field", &tooLong, nullptr, std::u16string(259, u'N')},
      {"device header without a name", nullptr, &deviceByHandle, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_CONTEXT* ctx = Build(c.document, c.device);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(testkit::u8(ctx->printerName), testkit::u8(c.name));
  }
}

TEST_F(MODEL_SUITE(UiContextTest), WorkingDevModeIsTheMergeAndTheSavedCopyItsTwin) {
  std::vector<BYTE> dm = PrinterDevMode();
  auto* in = reinterpret_cast<DEVMODEW*>(dm.data());
  // A marker that the printer's own settings do not have, so the copies field tells whether the
  // caller's input reached the merge.
  in->dmCopies = 5;
  // A DEVMODE member counts only when its bit in dmFields is set; without it the 5 could be passed
  // over.
  in->dmFields |= DM_COPIES;
  DOCUMENTPROPERTYHEADER merged = Document(DM_IN_BUFFER, in);
  DOCUMENTPROPERTYHEADER plain = Document(0);
  DEVICEPROPERTYHEADER device = Device();
  struct Case {
    const char* what;
    const DOCUMENTPROPERTYHEADER* document;
    const DEVICEPROPERTYHEADER* device;
    bool callersCopies;
  };
  const Case cases[] = {
      {"document with input", &merged, nullptr, true},
      {"document without input", &plain, nullptr, false},
      {"printer sheet", nullptr, &device, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_CONTEXT* ctx = Build(c.document, c.device);
    ASSERT_NE(ctx, nullptr);
    // Both pointers lead into the context itself, so a context copied to another address would
    // still point at the old one.
    EXPECT_EQ(ctx->devMode, &ctx->workDevMode);
    EXPECT_EQ(ctx->initialDevMode, &ctx->savedDevMode);
    // Compares two truths, so the cases without input also fail if the 5 turns up.
    EXPECT_EQ(ctx->workDevMode.dm.dmPublic.dmCopies == 5, c.callersCopies);
    EXPECT_TRUE(IsDriverDevMode(reinterpret_cast<const DEVMODEW*>(&ctx->workDevMode)));
    // Byte for byte the same just after the build; the saved copy holds the state from which the
    // user starts.
    EXPECT_EQ(std::memcmp(&ctx->workDevMode, &ctx->savedDevMode, sizeof(DEVMODE_BUFFER)), 0);
  }
}

struct ExpectedPage {
  UINT32 templateId;
  DLGPROC procedure;
};

// In the order of the context's page array, so the index here is also the index of the page, its
// header item and its registration.
std::vector<ExpectedPage> DocumentPages() {
  std::vector<ExpectedPage> pages = {{101, PaperPageProc}, {102, GraphicsPageProc}, {103, OptionsPageProc},
                                     {104, UtilityPageProc}};
#if defined(ORBELL_MODEL_A)
  pages.push_back({105, AdvancedPageProc});
#endif
  return pages;
}

// Checks the chain built for each page: the page entry, one header item in the option tables, and
// the registration that points to both the item and its own dialog page.
TEST_F(MODEL_SUITE(UiContextTest), PagesHeaderItemsAndRegistrationsPerSheet) {
  DOCUMENTPROPERTYHEADER plain = Document(0);
  DOCUMENTPROPERTYHEADER advanced = Document(0x10);
  // User defaults without permission: the pages stay the same and only the update flag disappears
  // from the registrations.
  DOCUMENTPROPERTYHEADER defaults = Document(0x40 | 0x20);
  DEVICEPROPERTYHEADER device = Device();
  // The printer page has neither template nor procedure, yet it gets a header item and a
  // registration like the others.
  const std::vector<ExpectedPage> printerPage = {{0, nullptr}};
  struct Case {
    const char* what;
    const DOCUMENTPROPERTYHEADER* document;
    const DEVICEPROPERTYHEADER* device;
    std::vector<ExpectedPage> pages;
    WORD sheetFlags;
  };
  const Case cases[] = {
      {"document sheet", &plain, nullptr, DocumentPages(), CPSUIF_UPDATE_PERMISSION},
      {"advanced document sheet", &advanced, nullptr, DocumentPages(), CPSUIF_UPDATE_PERMISSION},
      {"read-only defaults", &defaults, nullptr, DocumentPages(), 0},
      {"printer sheet", nullptr, &device, printerPage, CPSUIF_UPDATE_PERMISSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UI_CONTEXT* ctx = Build(c.document, c.device);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->buildState, kBuildDone);
    const size_t n = c.pages.size();
    ASSERT_EQ(ctx->pageCount, static_cast<INT32>(n));
    // Room for exactly one header item per page. The dialog pages bring no texts or check boxes,
    // so those tables have no capacity.
    EXPECT_EQ(ctx->tables.capacity.items, n);
    EXPECT_EQ(ctx->tables.capacity.types, n);
    EXPECT_EQ(ctx->tables.capacity.params, n);
    EXPECT_EQ(ctx->tables.capacity.texts, 0u);
    EXPECT_EQ(ctx->tables.capacity.checkBoxes, 0u);
    ASSERT_EQ(ctx->tables.itemCount, static_cast<INT32>(n));
    for (size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      const SHEET_PAGE& page = ctx->pages[i];
      EXPECT_EQ(page.kind, kPageDialog);
      EXPECT_EQ(page.flags, 0u);
      EXPECT_EQ(page.templateId, c.pages[i].templateId);
      EXPECT_EQ(page.dialogProc, c.pages[i].procedure);

      const OPTITEM& header = ctx->tables.items[i];
      // The public id is 100 plus the page's index, so the ids remain distinct across the sheet.
      EXPECT_EQ(header.DMPubID, 100 + i);
      EXPECT_EQ(header.Level, 1);
      EXPECT_EQ(header.pName, MAKEINTRESOURCEW(64734));
      EXPECT_EQ(header.pOptType, nullptr);
      EXPECT_EQ(header.Sel, 64000);  // untyped: the icon stays

      const PAGE_REGISTRATION& reg = ctx->registrations[i];
      // Building only describes the pages; none has been handed to a sheet yet, so there is no
      // handle.
      EXPECT_EQ(reg.handle, 0u);
      EXPECT_EQ(reg.dialogPage.cbSize, 40);
      EXPECT_EQ(reg.dialogPage.DlgProc, c.pages[i].procedure);
      EXPECT_EQ(reg.dialogPage.pTabName, nullptr);
      EXPECT_EQ(reg.dialogPage.IconID, 0u);
      EXPECT_EQ(reg.dialogPage.DlgTemplateID, c.pages[i].templateId);
      const COMPROPSHEETUI& s = reg.sheet;
      EXPECT_EQ(s.cbSize, 128);
      EXPECT_EQ(s.Flags, c.sheetFlags);
      EXPECT_EQ(s.hInstCaller, GetDriverModule());
      // An empty string rather than a null pointer, as with the item name further down.
      ASSERT_NE(s.pCallerName, nullptr);
      EXPECT_EQ(s.pCallerName[0], 0);
      // The way back from a registered page to the context it belongs to.
      EXPECT_EQ(s.UserData, reinterpret_cast<ULONG_PTR>(ctx));
      // The same address and not just the same text, so the registration depends on the context
      // staying alive.
      EXPECT_EQ(s.pHelpFile, ctx->helpFile);
      EXPECT_EQ(s.pfnCallBack, nullptr);
      EXPECT_EQ(s.pOptItem, &ctx->tables.items[i]);
      EXPECT_EQ(s.cOptItem, 1);
      // Points into the same registration entry, which must therefore not move once it has been
      // filled in.
      EXPECT_EQ(s.pDlgPage, &reg.dialogPage);
      EXPECT_EQ(s.cDlgPage, 1);
      EXPECT_EQ(s.IconID, 0u);
      ASSERT_NE(s.pOptItemName, nullptr);
      EXPECT_EQ(s.pOptItemName[0], 0);
      EXPECT_EQ(s.CallerVersion, 0x535);
      EXPECT_EQ(s.OptItemVersion, 0);
    }
  }
}

TEST_F(MODEL_SUITE(UiContextTest), HelpFileIsTheDriversOwn) {
  DOCUMENTPROPERTYHEADER h = Document(0);
  UI_CONTEXT* ctx = Build(&h, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(testkit::u8(ctx->helpFile), testkit::u8(DriverDirectory() + u"\\3\\" + kHelpName));

  // A driver without a help file leaves the field empty.
  ASSERT_TRUE(winplat::InstallPrinterDriver(u"ORBPLAIN.DLL", u"Orbell Plain Driver", u"ORBPLAINUI.DLL", u"ORB.GPD"));
  ASSERT_TRUE(winplat::InstallPrinter(u"Plain Printer", u"Orbell Plain Driver", u"LPT1:"));
  HANDLE plain = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Plain Printer"), &plain, nullptr));
  // Starts as a header for the fixture's printer, so the handle and the name both have to be
  // replaced.
  DOCUMENTPROPERTYHEADER p = Document(0);
  p.hPrinter = plain;
  p.pszPrinterName = const_cast<LPWSTR>(u"Plain Printer");
  UI_CONTEXT* other = Build(&p, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->helpFile[0], 0);
  ClosePrinter(plain);
}

// Spoils one field at a time. Each of the three must be enough on its own to make the context
// invalid.
TEST_F(MODEL_SUITE(UiContextTest), ValidityRuleChecksAddressSizeAndClosingAddress) {
  DOCUMENTPROPERTYHEADER h = Document(0);
  UI_CONTEXT* ctx = Build(&h, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_TRUE(IsValidUiContext(ctx));
  EXPECT_FALSE(IsValidUiContext(nullptr));
  struct Case {
    const char* what;
    void (*spoil)(UI_CONTEXT*);
  };
  const Case cases[] = {
      {"self", [](UI_CONTEXT* c) { c->self = c + 1; }},
      {"size", [](UI_CONTEXT* c) { c->size -= 8; }},
      {"selfCheck", [](UI_CONTEXT* c) { c->selfCheck = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole record is put back after each case, so the next one starts from a valid context
    // and TearDown receives it undamaged.
    UI_CONTEXT saved = *ctx;
    c.spoil(ctx);
    EXPECT_FALSE(IsValidUiContext(ctx));
    *ctx = saved;
    EXPECT_TRUE(IsValidUiContext(ctx));
  }
}

// Builds without the fixture's helper, because the test releases the context itself.
TEST_F(MODEL_SUITE(UiContextTest), ReleaseDestroysBothHeaps) {
  winplat::MemorySnapshot before = winplat::TakeMemorySnapshot();
  DOCUMENTPROPERTYHEADER h = Document(0);
  UI_CONTEXT* ctx = BuildUiContext(&h, nullptr);
  ASSERT_NE(ctx, nullptr);
  // Taken beforehand, since the context may not be read once it has been released.
  HANDLE contextHeap = ctx->contextHeap;
  HANDLE tableHeap = ctx->tableHeap;
  ASSERT_TRUE(winplat::HeapMemoryUsage(contextHeap).has_value());
  ASSERT_TRUE(winplat::HeapMemoryUsage(tableHeap).has_value());
  EXPECT_NE(contextHeap, tableHeap);
  ReleaseUiContext(ctx);
  EXPECT_FALSE(winplat::HeapMemoryUsage(contextHeap).has_value());
  EXPECT_FALSE(winplat::HeapMemoryUsage(tableHeap).has_value());
  // An empty description means no difference from the snapshot taken before the build, so nothing
  // beyond the two heaps was left behind either.
  EXPECT_EQ(winplat::DescribeMemoryChange(before, winplat::TakeMemorySnapshot()), "");
}

// Makes one allocation step of the build fail per case and expects everything obtained up to then
// to be given back, silently.
TEST_F(MODEL_SUITE(UiContextTest), FailuresOfMemoryOrMergeGiveNoContextAndNoMessage) {
  struct Case {
    const char* what;
    const char* function;
    // How many calls succeed before the failing one. HeapCreate with 0 hits the context's heap,
    // with 1 the second heap, made for the tables.
    unsigned after;
  };
  const Case cases[] = {
      {"context heap", "HeapCreate", 0},
      {"context record", "HeapAlloc", 0},
      {"table heap", "HeapCreate", 1},
      {"merge", "GlobalAlloc", 0},
  };
  DOCUMENTPROPERTYHEADER h = Document(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    winplat::MemorySnapshot before = winplat::TakeMemorySnapshot();
    winplat::FailNext(c.function, ERROR_NOT_ENOUGH_MEMORY, c.after);
    EXPECT_EQ(BuildUiContext(&h, nullptr), nullptr);
    // Cleared before the second snapshot, so that no fault still waiting can hit the checks
    // themselves or the next case.
    winplat::ClearFaults();
    EXPECT_EQ(winplat::DescribeMemoryChange(before, winplat::TakeMemorySnapshot()), "");
  }
  EXPECT_EQ(uitest::BuildErrorBoxes().count, 0);
  EXPECT_TRUE(testkit::UiLogOf("beep").empty());
  // With neither kind of header there is nothing to build a sheet from.
  EXPECT_EQ(BuildUiContext(nullptr, nullptr), nullptr);
}

// Unlike a lack of memory, an error in the build state is told to the user: one beep, one message
// box, and the context is released.
TEST_F(MODEL_SUITE(UiContextTest), BuildErrorsAreShownAndFailTheBuild) {
  struct Case {
    INT32 state;
    // States 1 to 7 print the request counter of their own table, 8 and 9 print no figure, and the
    // unknown state 300 prints its own number.
    const char16_t* text;
  };
  // Each table's request counter gets its own figure, so the message shows which one it read.
  const Case cases[] = {
      {1, u"ItemTable OverFlow!!\n( 1 )"},      {2, u"TypeTable OverFlow!!\n( 12 )"},
      {3, u"ParamTable OverFlow!!\n( 13 )"},    {4, u"TextTable OverFlow!!\n( 14 )"},
      {5, u"HTSetupTable OverFlow!!\n( 15 )"},  {6, u"ExtCheckBoxTable OverFlow!!\n( 16 )"},
      {7, u"ExtPushButtonTable OverFlow!!\n( 17 )"}, {8, u"NotEqual AddParam!!\n"},
      {9, u"Invalid Parameter!!\n"},            {300, u"Internal Error!!\n( 300 )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    // Put together by hand so that the state can be set between the steps. It is not given to
    // built_, because FinishUiContext releases it when it fails.
    UI_CONTEXT* ctx = AllocUiContext();
    ASSERT_NE(ctx, nullptr);
    // State 1 comes from a real overflow: no room for the one page's header item.
    bool overflow = c.state == 1;
    // With no item capacity, the first header item already overflows and the counter stands at 1,
    // the figure in the message. The other cases have room for an item and fail through the state
    // set below.
    ASSERT_TRUE(AllocOptionTables(ctx, {overflow ? 0u : 1u, 1, 1, 0, 0, 0, 0, 0}));
    FillPageList(ctx);  // sheet kind 0: the document pages
    if (!overflow) {
      OPTION_TABLES& t = ctx->tables;
      t.typeRequests = 12;
      t.paramRequests = 13;
      t.textRequests = 14;
      t.htSetupRequests = 15;
      t.checkBoxRequests = 16;
      t.pushButtonRequests = 17;
      SetBuildState(ctx, c.state);
    }
    // Both handles are noted first, because a failing finish leaves no context to read them from.
    HANDLE contextHeap = ctx->contextHeap;
    HANDLE tableHeap = ctx->tableHeap;
    int before = uitest::BuildErrorBoxes().count;
    // The log runs on across the cases, so each one compares with the length before its own call.
    size_t beeps = testkit::UiLogOf("beep").size();
    EXPECT_EQ(FinishUiContext(ctx), nullptr);
    std::vector<winplat::UiLogEntry> beeped = testkit::UiLogOf("beep");
    ASSERT_EQ(beeped.size(), beeps + 1);
    EXPECT_EQ(beeped.back().fields["type"], "0");
    uitest::ShownBox box = uitest::BuildErrorBoxes();
    EXPECT_EQ(box.count, before + 1);
    EXPECT_EQ(testkit::u8(box.text), testkit::u8(c.text));
    EXPECT_EQ(box.style, DWORD{MB_OK | MB_ICONERROR | MB_SETFOREGROUND});
    EXPECT_FALSE(winplat::HeapMemoryUsage(contextHeap).has_value());
    EXPECT_FALSE(winplat::HeapMemoryUsage(tableHeap).has_value());
  }
}

class MODEL_SUITE(SheetRegistrationTest) : public uitest::TableTest {};

// Only its address matters here, as the value to find again in the registrations.
LONG CALLBACK TreeCallback(PCPSUICBPARAM) { return CPSUICB_ACTION_NONE; }

TEST_F(MODEL_SUITE(SheetRegistrationTest), LibraryPagesAreDescribedByTheirOwnFields) {
  struct Case {
    INT32 canEdit;
    // Bit 0 is the update right, and 4 is present on the three pages that are not dialog pages.
    // Without edit right the printer page still gets 5, since it grants the right itself; with it
    // the advanced page stays at 4, since it withdraws it. The other two pages follow canEdit.
    WORD flags[4];
  };
  // Pages: a tree view, the advanced document page withdrawing the update right, the printer page
  // granting it, and one dialog page.
  const Case cases[] = {{0, {4, 4, 5, 0}}, {1, {5, 4, 5, 1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.canEdit);
    // Room for a single item, as just one of the four pages is a dialog page that adds a header
    // item.
    UI_CONTEXT* ctx = Make({1, 1, 1, 0, 0, 0, 0, 0});
    ASSERT_NE(ctx, nullptr);
    ctx->canEdit = c.canEdit;
    ctx->pageCount = 4;
    const UINT64 kinds[4] = {kPageTreeView, kPageAdvancedDocument, kPageStandardPrinter, kPageDialog};
    const UINT32 permissions[4] = {0, 2, 1, 0};
    for (int i = 0; i < 4; ++i) {
      // All four pages get the same kinds of names, callback and icon, so the checks can show that
      // the dialog page does not pass its own on.
      SHEET_PAGE& page = ctx->pages[i];
      page.kind = kinds[i];
      page.permissionFlags = permissions[i];
      page.callback = TreeCallback;
      page.sheetIconId = 70 + i;
      CopyString(page.callerName, kSheetNameChars, u"Caller");
      CopyString(page.optItemName, kSheetNameChars, u"Items");
      CopyString(page.tabName, kSheetNameChars, u"Tab");
    }
    ctx->pages[3].templateId = 101;
    ASSERT_EQ(FinishUiContext(ctx), ctx);
    EXPECT_EQ(ctx->tables.itemCount, 1);
    // 100 plus the page's index 3, although it is the first and only item: the id counts pages,
    // not items.
    EXPECT_EQ(ctx->tables.items[0].DMPubID, 103);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const PAGE_REGISTRATION& reg = ctx->registrations[i];
      const SHEET_PAGE& page = ctx->pages[i];
      // The dialog page at index 3, the one kind described by the driver's own template.
      bool own = i == 3;
      EXPECT_EQ(reg.sheet.Flags, c.flags[i]);
      EXPECT_EQ(reg.sheet.pCallerName[0] == 0, own);
      EXPECT_EQ(reg.sheet.pCallerName == page.callerName, !own);
      EXPECT_EQ(reg.sheet.pOptItemName == page.optItemName, !own);
      EXPECT_EQ(reg.sheet.pfnCallBack, own ? nullptr : TreeCallback);
      EXPECT_EQ(reg.sheet.IconID, own ? 0u : 70u + i);
      EXPECT_EQ(reg.sheet.pOptItem, &ctx->tables.items[0]);  // no page before the dialog page adds items
      EXPECT_EQ(reg.sheet.cOptItem, own ? 1 : 0);
      EXPECT_EQ(reg.dialogPage.cbSize, 40);
      // A page without a template of its own carries 0xFFFF here, not zero.
      EXPECT_EQ(reg.dialogPage.DlgTemplateID, own ? 101 : 0xFFFF);
      EXPECT_EQ(reg.dialogPage.pTabName, own ? nullptr : page.tabName);
      EXPECT_EQ(reg.dialogPage.DlgProc, nullptr);
    }
    // The library's standard pages are named by their number and carry no dialog page.
    EXPECT_EQ(ctx->registrations[0].sheet.pDlgPage, &ctx->registrations[0].dialogPage);
    EXPECT_EQ(ctx->registrations[0].sheet.cDlgPage, 1);
    // A small number in place of an address, so this pointer must not be followed; the dialog page
    // count of zero goes with it.
    EXPECT_EQ(ctx->registrations[1].sheet.pDlgPage, reinterpret_cast<PDLGPAGE>(ULONG_PTR{2}));
    EXPECT_EQ(ctx->registrations[1].sheet.cDlgPage, 0);
    EXPECT_EQ(ctx->registrations[2].sheet.pDlgPage, reinterpret_cast<PDLGPAGE>(ULONG_PTR{3}));
    EXPECT_EQ(ctx->registrations[2].sheet.cDlgPage, 0);
  }
}

// Until a module is set, a page takes its resources from the driver's module.
TEST_F(MODEL_SUITE(UiContextTest), PagesTakeAResourceModule) {
  DOCUMENTPROPERTYHEADER h = Document(0);
  UI_CONTEXT* ctx = Build(&h, nullptr);
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(GetPageModule(&ctx->pages[0]), GetDriverModule());
  // A null module is turned down with 0 and leaves the pages as they were, flags included.
  EXPECT_EQ(SetPagesResourceModule(ctx, nullptr), 0);
  EXPECT_EQ(ctx->pages[0].flags, 0u);
  HMODULE module = GetModuleHandleW(nullptr);
  EXPECT_EQ(SetPagesResourceModule(ctx, module), 1);
  for (int i = 0; i < ctx->pageCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ctx->pages[i].resourceModule, module);
    // The flag marks the module as set, and setting it once covers all pages of the context.
    EXPECT_EQ(ctx->pages[i].flags, kPageHasModule);
    EXPECT_EQ(GetPageModule(&ctx->pages[i]), module);
  }
}

}  // namespace
