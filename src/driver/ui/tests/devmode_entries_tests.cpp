// DEVMODE conversion and the document properties that merge without a sheet.
#include <compstui.h>
#include <gtest/gtest.h>
#include <winddiui.h>
#include <windows.h>
#include <winplat/spool_control.h>

#include <filesystem>

#include "entry_fixture.h"

namespace uitest {
namespace {

// Set as the last error before a call, so that an error code found afterwards must come from that
// call.
constexpr DWORD kSentinel = 0x5EED;
constexpr LONG N = kDevModeSize;

// What reaches the output buffer: nothing, the printer's defaults, or the caller's DEVMODE merged in.
enum Threshold { kNotWritten, kDefaults, kMerged };

void ExpectThreshold(const DEVMODE_BUFFER& out, Threshold written, const char* what) {
  // Indexed by Threshold, so the order here must follow the enum. The first entry is the buffer's
  // fill pattern read as a number, which shows that nothing was written.
  const INT32 expected[] = {static_cast<INT32>(0xABABABAB), kDefaultThreshold, kMarkedThreshold};
  EXPECT_EQ(out.dm.threshold, expected[written]) << what;
}

class MODEL_SUITE(ConvertDevMode) : public EntryTest {};

// Conversion and defaults differ when they fail. A short buffer leaves the size alone for a
// conversion but sets it to N for the defaults, and a missing output is an invalid parameter for
// the first and an insufficient buffer for the second. The mode is compared as a whole value: the
// two valid modes combined are refused.
TEST_F(MODEL_SUITE(ConvertDevMode), ModesMissingPointersAndSizes) {
  struct Case {
    const char* what;
    DWORD mode;
    // Whether each pointer is passed at all; false hands the entry a null.
    bool in, out, size;
    // The size going in. The -1 case succeeds because the entry reads it as unsigned, which makes
    // it the largest size there is.
    LONG given;
    BOOL result;
    DWORD error;  // on failure; success may leave any value
    LONG after;
    Threshold written;
  } cases[] = {
      {"convert", CDM_CONVERT, true, true, true, N, TRUE, kSentinel, N, kMerged},
      {"convert, room to spare", CDM_CONVERT, true, true, true, N + 100, TRUE, kSentinel, N, kMerged},
      {"convert, size as unsigned", CDM_CONVERT, true, true, true, -1, TRUE, kSentinel, N, kMerged},
      {"convert, one byte short", CDM_CONVERT, true, true, true, N - 1, FALSE, ERROR_INSUFFICIENT_BUFFER, N - 1,
       kNotWritten},
      {"convert, 100 bytes", CDM_CONVERT, true, true, true, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, 100, kNotWritten},
      {"convert, no input", CDM_CONVERT, false, true, true, N, FALSE, ERROR_INVALID_PARAMETER, N, kNotWritten},
      {"convert, no output", CDM_CONVERT, true, false, true, N, FALSE, ERROR_INVALID_PARAMETER, N, kNotWritten},
      {"convert, no size", CDM_CONVERT, true, true, false, 0, FALSE, ERROR_INVALID_PARAMETER, 0, kNotWritten},
      {"defaults", CDM_DRIVER_DEFAULT, true, true, true, N, TRUE, kSentinel, N, kDefaults},
      {"defaults without input", CDM_DRIVER_DEFAULT, false, true, true, N + 4, TRUE, kSentinel, N, kDefaults},
      {"defaults, 100 bytes", CDM_DRIVER_DEFAULT, true, true, true, 100, FALSE, ERROR_INSUFFICIENT_BUFFER, N,
       kNotWritten},
      {"defaults, no output", CDM_DRIVER_DEFAULT, true, false, true, N, FALSE, ERROR_INSUFFICIENT_BUFFER, N,
       kNotWritten},
      {"defaults, no size", CDM_DRIVER_DEFAULT, true, true, false, 0, FALSE, ERROR_INVALID_PARAMETER, 0, kNotWritten},
      {"3.51 conversion", CDM_CONVERT351, true, true, true, N, FALSE, ERROR_INVALID_PARAMETER, N, kNotWritten},
      {"mode 0", 0, true, true, true, N, FALSE, ERROR_INVALID_PARAMETER, N, kNotWritten},
      {"modes 1 and 4 together", CDM_CONVERT | CDM_DRIVER_DEFAULT, true, true, true, N, FALSE, ERROR_INVALID_PARAMETER,
       N, kNotWritten},
  };
  auto in = MarkedDevMode();
  for (const Case& c : cases) {
    // A fresh buffer for every case, since an earlier success would otherwise hide a case that
    // writes nothing.
    auto out = UntouchedBuffer();
    LONG size = c.given;
    SetLastError(kSentinel);
    EXPECT_EQ(DrvConvertDevMode(name_.data(), c.in ? &in->dm.dmPublic : nullptr, c.out ? &out->dm.dmPublic : nullptr,
                                c.size ? &size : nullptr, c.mode),
              c.result)
        << c.what;
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Without a size pointer the local variable never reaches the entry, so there is nothing to
    // compare.
    if (c.size) {
      EXPECT_EQ(size, c.after) << c.what;
    }
    ExpectThreshold(*out, c.written, c.what);
    if (c.written != kNotWritten) {
      EXPECT_EQ(out->dm.signature, kDevModeSignature) << c.what;
      // The public and the private part together must make up the size that was reported, or a
      // reader would find the private part's end in the wrong place.
      EXPECT_EQ(out->dm.dmPublic.dmDriverExtra + out->dm.dmPublic.dmSize, N) << c.what;
      // Only the DEVMODE is written, not the 4 bytes behind it.
      EXPECT_EQ(out->privateValue[0], kUntouched) << c.what;
    }
  }
}

// The pointers and the size are valid here, so the printer's name is the only reason to fail. Size
// and output must stay as they were.
TEST_F(MODEL_SUITE(ConvertDevMode), APrinterThatCannotBeOpenedIsAnInvalidParameter) {
  auto in = MarkedDevMode();
  auto out = UntouchedBuffer();
  LONG size = N;
  SetLastError(kSentinel);
  EXPECT_FALSE(DrvConvertDevMode(const_cast<LPWSTR>(u"No Such Printer"), &in->dm.dmPublic, &out->dm.dmPublic, &size,
                                 CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(size, N);
  EXPECT_EQ(out->dm.threshold, static_cast<INT32>(0xABABABAB));
}

class MODEL_SUITE(DocumentProperties) : public EntryTest {};

// Every case without the prompt bit: what is answered, and what reaches the output.
TEST_F(MODEL_SUITE(DocumentProperties), ModesWithoutTheSheet) {
  struct Case {
    const char* what;
    DWORD fMode;
    bool in, out;
    // One of three answers: N for a size query, 1 (IDOK) for work done, -1 for a missing pointer.
    // A missing output is an error only with DM_COPY; with DM_UPDATE and DM_MODIFY the call still
    // answers N.
    LONG result;
    DWORD error;
    // DM_COPY or DM_UPDATE is what gets the output written, while DM_MODIFY alone answers 1 and
    // writes nothing. An input is merged whenever one is given, and without it the printer's
    // defaults go out.
    Threshold written;
  } cases[] = {
      {"size query", 0, false, false, N, kSentinel, kNotWritten},
      {"size query with both", 0, true, true, N, kSentinel, kNotWritten},
      {"copy without output", DM_COPY, true, false, -1, ERROR_INVALID_PARAMETER, kNotWritten},
      {"modify without input", DM_MODIFY | DM_COPY, false, true, -1, ERROR_INVALID_PARAMETER, kNotWritten},
      {"update without output", DM_UPDATE | DM_MODIFY, true, false, N, kSentinel, kNotWritten},
      {"modify only", DM_MODIFY, true, true, 1, kSentinel, kNotWritten},
      {"copy out the printer's", DM_COPY, false, true, 1, kSentinel, kDefaults},
      {"modify and copy", DM_MODIFY | DM_COPY, true, true, 1, kSentinel, kMerged},
      {"input merged even without modify", DM_COPY, true, true, 1, kSentinel, kMerged},
      {"update only", DM_UPDATE, true, true, 1, kSentinel, kMerged},
      {"update, modify and copy", DM_UPDATE | DM_MODIFY | DM_COPY, true, true, 1, kSentinel, kMerged},
  };
  auto in = MarkedDevMode();
  for (const Case& c : cases) {
    auto out = UntouchedBuffer();
    SetLastError(kSentinel);
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer_, name_.data(), c.out ? &out->dm.dmPublic : nullptr,
                                    c.in ? &in->dm.dmPublic : nullptr, c.fMode),
              c.result)
        << c.what;
    // The error column counts only for -1; in the other rows the sentinel merely fills the place.
    if (c.result == -1) {
      EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    ExpectThreshold(*out, c.written, c.what);
    if (c.written != kNotWritten) {
      EXPECT_EQ(out->dm.signature, kDevModeSignature) << c.what;
    }
    // The update bit never stores the printer's data from here.
    EXPECT_FALSE(HasPrinterData(u"Private DevMode")) << c.what;
  }
}

// This entry takes no mode, so nothing can turn a call without an output into a size query.
TEST_F(MODEL_SUITE(DocumentProperties), AdvancedPropertiesNeedAnOutput) {
  auto in = MarkedDevMode();
  SetLastError(kSentinel);
  EXPECT_EQ(DrvAdvancedDocumentProperties(nullptr, printer_, name_.data(), nullptr, &in->dm.dmPublic), -1);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The platform's DEVMODE-only call of the document callback: no sheet, the header tells what to do.
TEST_F(MODEL_SUITE(DocumentProperties), TheDocumentCallbackWithoutSheetInformation) {
  struct Case {
    const char* what;
    DWORD fMode;
    bool in, out;
    // Differs from the direct entry in one place: DM_COPY without an output answers N here, not
    // -1.
    LONG result;
    Threshold written;
  } cases[] = {
      {"size query", 0, true, true, N, kNotWritten},
      {"no output", DM_COPY | DM_MODIFY, true, false, N, kNotWritten},
      {"modify only", DM_MODIFY, true, true, 1, kNotWritten},
      {"copy out the printer's", DM_COPY, false, true, 1, kDefaults},
      {"modify and copy", DM_MODIFY | DM_COPY, true, true, 1, kMerged},
      {"update only", DM_UPDATE, true, true, 1, kMerged},
  };
  auto in = MarkedDevMode();
  for (const Case& c : cases) {
    auto out = UntouchedBuffer();
    // Zeroed for each case, so the cbOut checked below was set by this call and not by the one
    // before.
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = printer_;
    h.pszPrinterName = name_.data();
    h.pdmIn = c.in ? &in->dm.dmPublic : nullptr;
    h.pdmOut = c.out ? &out->dm.dmPublic : nullptr;
    h.fMode = c.fMode;
    // The null first argument marks the call without a sheet, and the header travels in the
    // LPARAM.
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&h)), c.result) << c.what;
    // The size is reported in every case, including those that write no DEVMODE.
    EXPECT_EQ(h.cbOut, static_cast<DWORD>(N)) << c.what;
    ExpectThreshold(*out, c.written, c.what);
    EXPECT_FALSE(HasPrinterData(u"Private DevMode")) << c.what;
  }
  // With neither sheet information nor a header there is nothing to work on, and the answer is -1.
  EXPECT_EQ(DrvDocumentPropertySheets(nullptr, 0), -1);
}

// An application's DocumentPropertiesW reaches the library installed as the printer's driver file.
TEST_F(MODEL_SUITE(DocumentProperties), AnApplicationReachesTheInstalledLibrary) {
  // The installer's copy in the driver directory, which the install puts among the driver's files.
  std::u16string file = std::filesystem::path(UI_LIBRARY_DLL).filename().u16string();
  std::error_code ec;
  // Overwriting lets the test run again over an earlier copy. The error code keeps a failed copy
  // from throwing, so the assertion below can print its reason.
  std::filesystem::copy_file(UI_LIBRARY_DLL, winplat::SpoolDriverFolder() / file,
                             std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  ASSERT_TRUE(
      winplat::InstallPrinterWithDriver("ORBGDI.DLL", u"ORBELL UI Driver", u"UI Printer", u"FILE:", file, u"ORB.GPD"))
      << GetLastError();
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"UI Printer"), &h, nullptr)) << GetLastError();
  // Mode 0 with no buffers asks for the size. The answer N shows that the call got through to the
  // library before any data is exchanged.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"UI Printer"), nullptr, nullptr, 0), N);
  auto in = MarkedDevMode();
  auto out = UntouchedBuffer();
  // DM_IN_BUFFER and DM_OUT_BUFFER are the same bits as DM_MODIFY and DM_COPY, so this is the
  // "modify and copy" case of the table above, made through the spooler.
  EXPECT_EQ(DocumentPropertiesW(nullptr, h, const_cast<LPWSTR>(u"UI Printer"), &out->dm.dmPublic, &in->dm.dmPublic,
                                DM_IN_BUFFER | DM_OUT_BUFFER),
            IDOK);
  EXPECT_EQ(out->dm.threshold, kMarkedThreshold);
  EXPECT_EQ(out->dm.signature, kDevModeSignature);
  ClosePrinter(h);
}

}  // namespace
}  // namespace uitest
