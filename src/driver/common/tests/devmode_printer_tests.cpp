// The printer's stored DEVMODE and the printer data around it, through the spooler.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include <winplat/control.h>
#include <winplat/ui_agent_control.h>

#include "model_suite.h"
#include "driver/common/devmode.h"
#include "driver/common/print_log.h"
#include "test_devmode.h"
#include "testkit/strings.h"

namespace {

using drvtest::FieldAt;
constexpr bool A = kModelA;

class MODEL_SUITE(DevModePrinterTest) : public drvtest::PrinterTest {
 protected:
  // Stores defaults with a mark (threshold 7) that tells the stored copy from fresh defaults.
  void StoreMarked(const std::function<void(DEVMODE_BUFFER&)>& change = nullptr) {
    auto stored = drvtest::Defaults(printerName_.c_str());
    stored->dm.threshold = 7;
    if (change) change(*stored);
    // Room for whatever the changed sizes declare: the spooler copies that many bytes.
    std::vector<uint8_t> bytes(64 * 1024 + 300, 0);
    std::memcpy(bytes.data(), &stored->dm, sizeof(stored->dm));
    StoreDevMode(printer_, bytes.data());
  }
  int ReadThreshold() {
    DEVMODE_BUFFER b{};
    EXPECT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
    EXPECT_EQ(b.dm.signature, kDevModeSignature);
    return b.dm.threshold;
  }
};

TEST_F(MODEL_SUITE(DevModePrinterTest), WithoutAStoredDevModeTheDefaultsApply) {
  DEVMODE_BUFFER b{};
  ASSERT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
  EXPECT_EQ(b.dm.dmPublic.dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(b.dm.dmPublic.dmPaperSize, 262);
  EXPECT_EQ(b.dm.dmPublic.dmPaperLength, 10600);
  EXPECT_EQ(b.dm.dmPublic.dmPaperWidth, 180);
  EXPECT_EQ(b.dm.dmPublic.dmPrintQuality, A ? 300 : 360);
  EXPECT_EQ(b.dm.dmPublic.dmCopies, 1);
  EXPECT_EQ(b.dm.dmPublic.dmFormName[0], 0);  // no string table outside the UI library
  EXPECT_EQ(b.dm.signature, kDevModeSignature);
  EXPECT_EQ(std::u16string_view(b.dm.dmPublic.dmDeviceName), printerName_);
}

TEST_F(MODEL_SUITE(DevModePrinterTest), StoredCopyIsTrustedOnlyWithAFourBytePrivateValue) {
  struct Case {
    const char* what;
    std::vector<uint8_t> value;  // empty: no value
    DWORD type;
    int threshold;
  } cases[] = {
      {"no value", {}, REG_BINARY, 128},
      {"2 bytes", {1, 2}, REG_BINARY, 128},
      {"8 bytes", {1, 2, 3, 4, 5, 6, 7, 8}, REG_BINARY, 128},
      {"4 zero bytes", {0, 0, 0, 0}, REG_BINARY, 7},
      {"4 bytes of another type", {9, 8, 7, 6}, REG_DWORD, 7},
  };
  StoreMarked();
  for (const Case& c : cases) {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"));
    if (!c.value.empty()) {
      ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"), c.type,
                                const_cast<LPBYTE>(c.value.data()), static_cast<DWORD>(c.value.size())),
                ERROR_SUCCESS);
    }
    DEVMODE_BUFFER b{};
    ASSERT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
    EXPECT_EQ(b.dm.threshold, c.threshold) << c.what;
    if (c.threshold == 7) {
      EXPECT_EQ(std::memcmp(b.privateValue, c.value.data(), 4), 0) << c.what;
    }
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), AnotherPrintersDevModeCountsOnlyBeforeVista) {
  SetPrinterBinary(printer_, u"Private DevMode", {0, 0, 0, 0});
  StoreMarked([](DEVMODE_BUFFER& b) { std::u16string_view(u"Other").copy(b.dm.dmPublic.dmDeviceName, 6); });
  struct Os {
    const char* major;
    const char* minor;
    int threshold;
  } systems[] = {{"5", "1", 128}, {"6", "0", 7}, {"10", "0", 7}};
  for (const Os& os : systems) {
    winplat::SetMachineSetting("os", "MajorVersion", os.major);
    winplat::SetMachineSetting("os", "MinorVersion", os.minor);
    EXPECT_EQ(ReadThreshold(), os.threshold) << os.major << "." << os.minor;
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), ForeignStoredCopiesAreReplaced) {
  SetPrinterBinary(printer_, u"Private DevMode", {0, 0, 0, 0});
  struct Case {
    const char* what;
    std::function<void(DEVMODE_BUFFER&)> change;
  } cases[] = {
      {"bad signature", [](DEVMODE_BUFFER& b) { b.dm.signature = 1; }},
      {"other driver version", [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmDriverVersion = 0x534; }},
      {"other model's private part", [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmDriverExtra = A ? 2456 : 2472; }},
      {"public part only", [](DEVMODE_BUFFER& b) { b.dm.dmPublic.dmDriverExtra = 0; }},
  };
  for (const Case& c : cases) {
    StoreMarked(c.change);
    EXPECT_EQ(ReadThreshold(), 128) << c.what;
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), StoredIndicesOutsideTheirTablesBecomeTheDefaults) {
  SetPrinterBinary(printer_, u"Private DevMode", {0, 0, 0, 0});
  StoreMarked([](DEVMODE_BUFFER& b) {
    b.dm.resolutionIndex = 3;
    b.dm.tapeCutIndex = 7;
    b.dm.halfCutIndex = -2;
    b.dm.halfCutContinuousIndex = 9;
    b.dm.mirrorIndex = 5;
  });
  DEVMODE_BUFFER b{};
  ASSERT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
  EXPECT_EQ(b.dm.threshold, 7);  // the stored copy, mended
  EXPECT_EQ(b.dm.resolutionIndex, 0);
  EXPECT_EQ(b.dm.tapeCutIndex, 0);
  EXPECT_EQ(b.dm.halfCutIndex, 0);
  EXPECT_EQ(b.dm.halfCutContinuousIndex, 0);
  EXPECT_EQ(b.dm.mirrorIndex, 0);
  StoreMarked([](DEVMODE_BUFFER& b) {
    b.dm.tapeCutIndex = 2;
    b.dm.mirrorIndex = 1;
  });
  ASSERT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
  EXPECT_EQ(b.dm.tapeCutIndex, 2);
  EXPECT_EQ(b.dm.mirrorIndex, 1);
}

TEST_F(MODEL_SUITE(DevModePrinterTest), StoredFieldsOutsideTheirRangesTakeTheDefaults) {
  const int rows = A ? 15 : 8;
  struct Case {
    const char* what;
    size_t offset, width;
    int32_t planted, expected;  // expected: what the read gives
  };
  std::vector<Case> cases = {
      {"dmOrientation", offsetof(DEVMODEW, dmOrientation), 2, 7, 2},
      {"dmPaperSize", offsetof(DEVMODEW, dmPaperSize), 2, 999, 262},
      {"dmPaperLength", offsetof(DEVMODEW, dmPaperLength), 2, 32000, 10600},
      {"dmCopies 0", offsetof(DEVMODEW, dmCopies), 2, 0, 1},
      {"dmCopies 1000", offsetof(DEVMODEW, dmCopies), 2, 1000, 1},
      {"appLabelLength huge", 260, 4, 2000000000, 30000},
      {"appLabelLength negative", 260, 4, -5, 100},
      {"appOffset huge", 380, 4, 1 << 30, 30000},
      {"appOffset negative", 380, 4, -1, 0},
      {"customLength of 262 too long", 2436 + 4 * 4, 4, 40000, 10600},
      {"customLength of 262 too short", 2436 + 4 * 4, 4, 50, 10600},
      {"customLength past the rows", 2436 + 4 * size_t(rows), 4, 1234, 0},
      {"threshold", 2576, 4, 300, 128},
      {"density", 2580, 4, -4, 0},
      {"ditherId", 2584, 4, 209, 205},
      {"showPreview", 2628, 4, 2, 0},
      {"usageLogFlag", 2648, 4, 7, -1},
      {"confirmSettings", 2652, 4, 5, 1},
      {"speedId unknown", 2656, 4, 9999, 1114},
      {"speedId medium", 2656, 4, 1155, A ? 1155 : 1114},
      {"cutLabelShiftWidth", 2660, 2, 6, 0},
      {"cutLabelShiftLength", 2662, 2, -6, 0},
      {"autoCutAtEnd", 2568, 4, 2, 1},
      {"kept in range", 2576, 4, 200, 200},
  };
  if (A) {
    cases.push_back({"catchPrint", 2668, 4, 3, 0});
    cases.push_back({"detectHalfCutError", 2676, 4, -1, 0});
    cases.push_back({"reverseForWinder", 2684, 4, 2, 1});
  }
  SetPrinterBinary(printer_, u"Private DevMode", {0, 0, 0, 0});
  for (const Case& c : cases) {
    StoreMarked([&](DEVMODE_BUFFER& b) {
      drvtest::SetFieldAt(&b.dm, 252, 4, 0x03030303);  // marked: the application's lengths count
      drvtest::SetFieldAt(&b.dm, 260, 4, 5000);
      drvtest::SetFieldAt(&b.dm, c.offset, c.width, c.planted);
    });
    DEVMODE_BUFFER b{};
    ASSERT_TRUE(ReadPrinterDevMode(&b, printer_, printerName_.c_str()));
    EXPECT_EQ(b.dm.threshold, c.offset == 2576 ? c.expected : 7) << c.what << ": the stored copy, mended";
    EXPECT_EQ(FieldAt(&b.dm, c.offset, c.width), c.expected) << c.what;
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), PrivateValueIsWrittenAsFourBinaryBytes) {
  DEVMODE_BUFFER b{};
  BuildDefaultDevMode(&b, printer_, printerName_.c_str());
  std::memcpy(b.privateValue, "\x01\x02\x03\x04", 4);
  ASSERT_TRUE(WritePrivateDevModeValue(&b, printer_));
  DWORD type = 0;
  bool found = false;
  EXPECT_EQ(PrinterData(printer_, u"Private DevMode", &type, &found), (std::vector<uint8_t>{1, 2, 3, 4}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_FALSE(WritePrivateDevModeValue(&b, nullptr));
}

TEST_F(MODEL_SUITE(DevModePrinterTest), DefaultsStorePrintLogValueForLocalPrintersOffUsb) {
  struct Case {
    const char16_t* name;
    const char16_t* port;
    bool opensAsConnection;
    bool written;
  } cases[] = {
      {u"Net Label", u"IP_192.168.0.10", false, true},
      {u"Usb Label", u"USB001", false, false},
      {u"Conn Label", u"LPT2:", true, false},
  };
  CreatePrintLogKey();
  for (const Case& c : cases) {
    HANDLE h = AddPrinter(c.name, c.port);
    if (c.opensAsConnection) {
      std::u16string unc = u"\\\\ORBELL-PC\\" + std::u16string(c.name);
      PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(unc.data(), &h, &full));
    }
    DEVMODE_BUFFER b{};
    BuildDefaultDevMode(&b, h, c.name);
    DWORD type = 0;
    bool found = false;
    std::vector<uint8_t> value = PrinterData(h, u"PrintLogValue", &type, &found);
    EXPECT_EQ(found, c.written) << testkit::u8(c.name);
    if (c.written) {
      EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
      EXPECT_EQ(value, (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));  // -1: nothing recorded yet
    }
    if (c.opensAsConnection) ClosePrinter(h);
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), ANewInstallTimeReplacesAnOldDevModesUsageFlag) {
  const SYSTEMTIME installed{2024, 5, 3, 17, 9, 30, 0, 0};
  const SYSTEMTIME older{2020, 1, 3, 1, 0, 0, 0, 0};
  std::vector<uint8_t> raw(16);
  std::memcpy(raw.data(), &installed, 16);
  SetPrinterBinary(printer_, u"InstallTime", raw);
  SetPrinterDword(printer_, u"PrintLogValue", 1);
  struct Case {
    const char* what;
    SYSTEMTIME callerTime;
    int callerFlag;
    int mergedFlag;
  } cases[] = {
      {"older DEVMODE: the printer's flag", older, 0, 1},
      {"same install: the caller's flag", installed, 0, 0},
      {"same install, flag out of range", installed, 5, -1},
  };
  for (const Case& c : cases) {
    auto merged = drvtest::Defaults(printerName_.c_str());
    auto caller = drvtest::Defaults(printerName_.c_str());
    caller->dm.installTime = c.callerTime;
    caller->dm.usageLogFlag = c.callerFlag;
    MergeDevMode(merged.get(), &caller->dm.dmPublic, printer_, printerName_.c_str(), 0);
    EXPECT_EQ(std::memcmp(&merged->dm.installTime, &installed, 16), 0) << c.what;
    EXPECT_EQ(merged->dm.usageLogFlag, c.mergedFlag) << c.what;
  }
}

TEST_F(MODEL_SUITE(DevModePrinterTest), ReadAndMergeTakesTheStoredCopyAndTheCaller) {
  SetPrinterBinary(printer_, u"Private DevMode", {0, 0, 0, 0});
  StoreMarked();
  auto caller = drvtest::Defaults(printerName_.c_str());
  caller->dm.density = -2;
  caller->dm.threshold = 300;  // out of range: the stored 7 stays
  DEVMODE_BUFFER out{};
  ASSERT_TRUE(ReadAndMergeDevMode(&out, &caller->dm.dmPublic, printer_, printerName_.c_str()));
  EXPECT_EQ(out.dm.threshold, 7);
  EXPECT_EQ(out.dm.density, -2);
  // A caller naming another printer merges from Vista on only.
  auto other = drvtest::Defaults(u"Other");
  other->dm.density = 3;
  ASSERT_TRUE(ReadAndMergeDevMode(&out, &other->dm.dmPublic, printer_, printerName_.c_str()));
  EXPECT_EQ(out.dm.density, 3);
  winplat::SetMachineSetting("os", "MajorVersion", "5");
  winplat::SetMachineSetting("os", "MinorVersion", "2");
  ASSERT_TRUE(ReadAndMergeDevMode(&out, &other->dm.dmPublic, printer_, printerName_.c_str()));
  EXPECT_EQ(out.dm.density, 0);
}

}  // namespace

namespace {

using drvtest::FieldAt;
constexpr LONG kBufferSize = kModelA ? 2696 : 2680;

class MODEL_SUITE(MergedDevModeTest) : public drvtest::PrinterTest {
 protected:
  std::vector<uint8_t> out_ = std::vector<uint8_t>(kBufferSize + 64, 0xCC);
  DEVMODEW* Out() { return reinterpret_cast<DEVMODEW*>(out_.data()); }
};

TEST_F(MODEL_SUITE(MergedDevModeTest), ModeZeroAnswersTheBufferSizeOnly) {
  auto in = drvtest::Defaults(printerName_.c_str());
  EXPECT_EQ(GetMergedDevMode(Out(), &in->dm.dmPublic, printer_, printerName_.c_str(), 0), kBufferSize);
  EXPECT_EQ(out_, std::vector<uint8_t>(kBufferSize + 64, 0xCC));
  bool found = true;
  PrinterData(printer_, u"PrintLogValue", nullptr, &found);
  EXPECT_FALSE(found);  // not even the defaults were built
}

TEST_F(MODEL_SUITE(MergedDevModeTest), CopiesNeedTheirFieldBit) {
  struct Case {
    DWORD fields;
    short copies;
  } cases[] = {{0x107, 5}, {0x007, 1}};
  for (const Case& c : cases) {
    auto in = drvtest::Defaults(printerName_.c_str());
    in->dm.dmPublic.dmCopies = 5;
    in->dm.dmPublic.dmFields = c.fields;
    ASSERT_EQ(GetMergedDevMode(Out(), &in->dm.dmPublic, printer_, printerName_.c_str(), DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    EXPECT_EQ(FieldAt(out_.data(), 86, 2), c.copies) << std::hex << c.fields;
    EXPECT_EQ(out_[kBufferSize - 4], 0xCC);  // DM_OUT_BUFFER gives the DEVMODE only
  }
  // The driver's own input flag merges as DM_IN_BUFFER does.
  auto in = drvtest::Defaults(printerName_.c_str());
  in->dm.density = 3;
  ASSERT_EQ(GetMergedDevMode(Out(), &in->dm.dmPublic, printer_, printerName_.c_str(), kMergeModeInput | DM_OUT_BUFFER),
            1);
  EXPECT_EQ(FieldAt(out_.data(), 2580, 4), 3);
  ASSERT_EQ(GetMergedDevMode(Out(), &in->dm.dmPublic, printer_, printerName_.c_str(), DM_OUT_BUFFER), 1);
  EXPECT_EQ(FieldAt(out_.data(), 2580, 4), 0);  // no input flag: the printer's
}

TEST_F(MODEL_SUITE(MergedDevModeTest), AShortPublicPartComesBackAsItCame) {
  std::vector<uint8_t> in(156 + 3000, 0);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
  drvtest::SetFieldAt(in.data(), 64, 2, 0x400);  // dmSpecVersion
  drvtest::SetFieldAt(in.data(), 68, 2, 156);    // dmSize
  drvtest::SetFieldAt(in.data(), 70, 2, 3000);   // dmDriverExtra
  ASSERT_EQ(GetMergedDevMode(Out(), reinterpret_cast<DEVMODEW*>(in.data()), printer_, printerName_.c_str(),
                             DM_IN_BUFFER | DM_OUT_BUFFER),
            1);
  const size_t extra = kModelA ? 2472 : 2456;
  std::vector<uint8_t> expected(in.begin(), in.begin() + 156 + extra);
  drvtest::SetFieldAt(expected.data(), 70, 2, static_cast<int32_t>(extra));
  EXPECT_TRUE(testkit::BytesEqual(expected, std::vector<uint8_t>(out_.begin(), out_.begin() + 156 + extra)));
}

TEST_F(MODEL_SUITE(MergedDevModeTest), UpdateStoresThePrivateValueAndBroadcasts) {
  winplat::ClearRecordedBroadcasts();
  ASSERT_EQ(GetMergedDevMode(Out(), nullptr, printer_, printerName_.c_str(), DM_UPDATE | kMergeModeWholeBuffer), 1);
  DWORD type = 0;
  bool found = false;
  EXPECT_EQ(PrinterData(printer_, u"Private DevMode", &type, &found), std::vector<uint8_t>(4, 0));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  auto sent = winplat::RecordedBroadcasts();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message, 0x001Bu);  // WM_DEVMODECHANGE
  EXPECT_EQ(sent[0].text, printerName_);
  EXPECT_EQ(sent[0].timeout, 300u);
  EXPECT_EQ(sent[0].flags & 0x0002u, 0x0002u);  // SMTO_ABORTIFHUNG
  // The whole buffer, the private value included.
  EXPECT_EQ(FieldAt(out_.data(), kModelA ? 2688 : 2672, 4), static_cast<int32_t>(kDevModeSignature));
  EXPECT_EQ(FieldAt(out_.data(), kBufferSize - 4, 4), 0);
  EXPECT_EQ(out_[kBufferSize], 0xCC);
  // Now the stored DEVMODE counts: a stored copy with threshold 7 is read back.
  auto stored = drvtest::Defaults(printerName_.c_str());
  stored->dm.threshold = 7;
  StoreDevMode(printer_, &stored->dm);
  ASSERT_EQ(GetMergedDevMode(Out(), nullptr, printer_, printerName_.c_str(), DM_OUT_BUFFER), 1);
  EXPECT_EQ(FieldAt(out_.data(), 2576, 4), 7);
}

}  // namespace
