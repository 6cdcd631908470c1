// The entries that open a sheet: what reaches the common property-sheet library (recorded, not shown),
// what the sheet's result makes of the answer, and that the library is freed after each call.
#include <compstui.h>
#include <gtest/gtest.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/compstui_control.h>
#include <winplat/modules_control.h>

#include <cstring>

#include "driver/ui/printer_properties.h"
#include "entry_fixture.h"

namespace uitest {
namespace {

// Not a real window. The recorded library never shows a sheet, so the handle is only compared.
const HWND kOwner = reinterpret_cast<HWND>(0x4321);

// Turns the recorded header bytes back into the structure. The test must first ask for a copy of
// exactly that size through SetPropertySheetHeaderCopy; with any other size the check fails and a
// zeroed header is returned.
template <class Header>
Header HeaderOf(const winplat::PropertySheetCall& call) {
  Header h{};
  EXPECT_EQ(call.header.size(), sizeof h);
  if (call.header.size() == sizeof h) std::memcpy(&h, call.header.data(), sizeof h);
  return h;
}

// Each test sets the library's answer, calls an entry and then inspects the recorded call.
// TearDown drops the records and makes hidden modules and functions available again, so no switch
// reaches the next test.
class MODEL_SUITE(SheetCalls) : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    winplat::ClearPropertySheetCalls();
  }
  void TearDown() override {
    winplat::ClearPropertySheetCalls();
    winplat::ResetModuleSwitches();
    EntryTest::TearDown();
  }
  // Only this test's own reference to the library remains.
  static void ExpectLibraryFreed() {
    // Loading the library adds one reference, so a count of 1 means that the entries gave back all
    // of theirs. The library must not be hidden at this point, or the load itself fails.
    HMODULE own = LoadLibraryW(u"compstui.dll");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(winplat::ModuleReferenceCount(own), 1);
    FreeLibrary(own);
  }
};

TEST_F(MODEL_SUITE(SheetCalls), DocumentPropertiesWithPromptHandTheHeaderToTheLibrary) {
  // The sheet's result becomes the entry's return value unchanged, including 2, which is neither
  // OK nor cancel.
  struct Case {
    const char* what;
    DWORD fMode;
    DWORD sheetResult;
  } cases[] = {
      {"prompt, merge and copy, OK", DM_PROMPT | DM_MODIFY | DM_COPY, CPSUI_OK},
      {"prompt only, cancelled", DM_PROMPT, CPSUI_CANCEL},
      {"prompt with update, restart", DM_PROMPT | DM_UPDATE | DM_COPY, 2},
  };
  auto in = MarkedDevMode();
  for (const Case& c : cases) {
    // Records are cleared in each round so that exactly one call is expected and index 0 is the
    // current one.
    winplat::ClearPropertySheetCalls();
    winplat::SetPropertySheetHeaderCopy(sizeof(DOCUMENTPROPERTYHEADER));
    winplat::SetPropertySheetAnswer(1, c.sheetResult);
    // Filled with a known pattern, which the threshold check below uses to show that the entry
    // wrote nothing.
    auto out = UntouchedBuffer();
    EXPECT_EQ(DrvDocumentProperties(kOwner, printer_, name_.data(), &out->dm.dmPublic, &in->dm.dmPublic, c.fMode),
              static_cast<LONG>(c.sheetResult))
        << c.what;
    auto calls = winplat::PropertySheetCalls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].owner, kOwner);
    EXPECT_EQ(calls[0].callback, &DrvDocumentPropertySheets);
    auto h = HeaderOf<DOCUMENTPROPERTYHEADER>(calls[0]);
    // The 64-bit size: two WORDs padded to 8 bytes, four pointers of 8 and two DWORDs give 8 + 32
    // + 8 = 48.
    EXPECT_EQ(h.cbSize, 48) << c.what;
    EXPECT_EQ(h.hPrinter, printer_) << c.what;
    EXPECT_EQ(h.pszPrinterName, name_.data()) << c.what;
    EXPECT_EQ(h.pdmIn, &in->dm.dmPublic) << c.what;
    EXPECT_EQ(h.pdmOut, &out->dm.dmPublic) << c.what;
    EXPECT_EQ(h.cbOut, 0u) << c.what;
    EXPECT_EQ(h.fMode, c.fMode) << c.what;
    // The sheet writes the output; the entry itself does not.
    EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB)) << c.what;
  }
  ExpectLibraryFreed();
}

TEST_F(MODEL_SUITE(SheetCalls), AdvancedPropertiesOpenTheSheetAdvancedWithPromptAndCopy) {
  winplat::SetPropertySheetHeaderCopy(sizeof(DOCUMENTPROPERTYHEADER));
  winplat::SetPropertySheetAnswer(1, CPSUI_OK);
  auto out = UntouchedBuffer();
  EXPECT_EQ(DrvAdvancedDocumentProperties(kOwner, printer_, name_.data(), &out->dm.dmPublic, nullptr), 1);
  auto calls = winplat::PropertySheetCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].callback, &DrvDocumentPropertySheets);
  auto h = HeaderOf<DOCUMENTPROPERTYHEADER>(calls[0]);
  EXPECT_EQ(h.cbSize, 48);
  // The missing input DEVMODE is passed on as null, so the entry puts no default in its place.
  EXPECT_EQ(h.pdmIn, nullptr);
  EXPECT_EQ(h.pdmOut, &out->dm.dmPublic);
  // DM_PROMPT 4, DM_COPY 2 and DM_ADVANCED 0x10 add up to 0x16.
  EXPECT_EQ(h.fMode, 0x16u);
  ExpectLibraryFreed();
}

TEST_F(MODEL_SUITE(SheetCalls), WithoutTheLibraryOrItsFunctionTheAnswerIsZero) {
  // The library would answer OK if it were reached, so a zero below can only mean that it was not.
  winplat::SetPropertySheetAnswer(1, CPSUI_OK);
  auto out = UntouchedBuffer();
  // First the library loads but lacks the function, then it cannot be loaded at all. The reference
  // check stands between the two stages because it has to load the library itself.
  winplat::SetVirtualExportHidden(u"compstui.dll", "CommonPropertySheetUIW");
  EXPECT_EQ(DrvDocumentProperties(kOwner, printer_, name_.data(), &out->dm.dmPublic, nullptr, DM_PROMPT | DM_COPY), 0);
  EXPECT_EQ(DrvAdvancedDocumentProperties(kOwner, printer_, name_.data(), &out->dm.dmPublic, nullptr), 0);
  EXPECT_FALSE(PrinterProperties(kOwner, printer_));
  ExpectLibraryFreed();
  winplat::SetVirtualModuleHidden(u"compstui.dll");
  EXPECT_EQ(DrvDocumentProperties(kOwner, printer_, name_.data(), &out->dm.dmPublic, nullptr, DM_PROMPT | DM_COPY), 0);
  EXPECT_FALSE(PrinterProperties(kOwner, printer_));
  EXPECT_TRUE(winplat::PropertySheetCalls().empty());
}

TEST_F(MODEL_SUITE(SheetCalls), PrinterPropertiesProbeThePermissionAndPassItOn) {
  struct Case {
    const char* what;
    bool fullAccess;
    DWORD sheetResult;
    BOOL result;
    WORD flags;
  } cases[] = {
      {"administrator, OK", true, CPSUI_OK, TRUE, 0},
      {"administrator, cancelled", true, CPSUI_CANCEL, FALSE, 0},
      {"user without the right, OK", false, CPSUI_OK, TRUE, DPS_NOPERMISSION},
  };
  // A handle with use access only, through which the permission probe cannot write its value.
  HANDLE useOnly = OpenForUse();
  for (const Case& c : cases) {
    // The rows share the printer, so the value written for an administrator must go before the row
    // without the right can show that nothing was written.
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Permission"));
    winplat::ClearPropertySheetCalls();
    winplat::SetPropertySheetHeaderCopy(sizeof(DEVICEPROPERTYHEADER));
    winplat::SetPropertySheetAnswer(1, c.sheetResult);
    HANDLE h = c.fullAccess ? printer_ : useOnly;
    EXPECT_EQ(PrinterProperties(kOwner, h), c.result) << c.what;
    auto calls = winplat::PropertySheetCalls();
    ASSERT_EQ(calls.size(), 1u) << c.what;
    EXPECT_EQ(calls[0].owner, kOwner);
    EXPECT_EQ(calls[0].callback, &DrvDevicePropertySheets) << c.what;
    auto header = HeaderOf<DEVICEPROPERTYHEADER>(calls[0]);
    // Two WORDs padded to 8 bytes and two pointers: 8 + 16 = 24 on 64-bit Windows.
    EXPECT_EQ(header.cbSize, 24) << c.what;
    // The flag follows from the probe: a successful write leaves it 0, a failed one sets
    // DPS_NOPERMISSION. The sheet opens either way.
    EXPECT_EQ(header.Flags, c.flags) << c.what;
    EXPECT_EQ(header.hPrinter, h) << c.what;
    EXPECT_EQ(header.pszPrinterName, nullptr) << c.what;
    // The probe's value stays where it could be written.
    DWORD type = 0, value = 0, needed = 0;
    // Always read through the handle with full access, so a failure in the last row means that the
    // value is absent and not that reading was denied.
    DWORD rc = GetPrinterDataW(printer_, const_cast<LPWSTR>(u"Permission"), &type, reinterpret_cast<LPBYTE>(&value),
                               sizeof value, &needed);
    if (c.fullAccess) {
      EXPECT_EQ(rc, static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD)) << c.what;
      EXPECT_EQ(value, 1u) << c.what;
    } else {
      EXPECT_NE(rc, static_cast<DWORD>(ERROR_SUCCESS)) << c.what;
    }
  }
  ExpectLibraryFreed();
}

}  // namespace
}  // namespace uitest
