// What the printer can do: every capability index against the model tables, the caller's DEVMODE in
// the paper sizes, and the spooler's paper-name query.
#include <gtest/gtest.h>

#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <winplat/control.h>
#include <winplat/spool_control.h>

#include "driver/common/devmode.h"
#include "driver/common/model.h"
#include "testkit/machine_test.h"
#include "testkit/processes.h"
#include "testkit/spool.h"
#include "ui_test_support.h"

namespace {

// Compares the driver's answers on capabilities with tables written out here for each model. The
// row tables are the base: papers, sizes and names are derived from them in order, and n is their
// count. Caps asks the linked driver code directly, while later tests reach it through a module
// with long names and through the platform's DeviceCapabilitiesW. Buffers are prefilled with 0xCC
// and checked past the answer, so a write beyond the promised size fails the test.
constexpr bool A = kModelA;
constexpr char16_t kPrinterName[] = u"Label Printer";
// DC_ answers are signed at the platform's level; as a DWORD the -1 is 0xFFFFFFFF.
constexpr DWORD kFailed = DWORD(-1);
constexpr size_t kSlot = 64;  // characters of one name slot

// The tape rows of each model: paper code, width, length (0.1 mm), die-cut, name.
struct Row {
  WORD paper;
  LONG width;
  LONG length;
  bool dieCut;
  const char16_t* name;
};
// The order is part of the contract: a row's position is its place in the paper, size and name
// answers and its index in customLength. The die-cut labels start at index 11.
const std::vector<Row> kRowsA = {
    {274, 40, 4200, false, u"4mmテープ"},
    {259, 60, 4200, false, u"6mmテープ"},
    {260, 90, 4200, false, u"9mmテープ"},
    {261, 120, 4200, false, u"12mmテープ"},
    {262, 180, 4200, false, u"18mmテープ"},
    {263, 240, 4200, false, u"24mmテープ"},
    {264, 360, 4200, false, u"36mmテープ"},
    {309, 500, 4200, false, u"50mmテープ"},
    {275, 240, 4100, false, u"24mm(ｹｰﾌﾞﾙ用)"},
    {277, 240, 4000, false, u"24mm(ｲﾝﾃﾞｯｸｽ用)"},
    {276, 360, 4100, false, u"36mm(ｹｰﾌﾞﾙ用)"},
    {1560, 239, 92, true, u"PANDUIT 回転ﾗﾍﾞﾙ Ø4.1~5.6"},
    {1561, 239, 122, true, u"PANDUIT 回転ﾗﾍﾞﾙ Ø5.6~7.1"},
    {1660, 239, 80, true, u"PANDUIT ｾﾙﾌﾗﾐ Ø3.0~7.1"},
    {1661, 239, 110, true, u"PANDUIT ｾﾙﾌﾗﾐ Ø4.1~8.1"},
};
// Model B has eight rows, no tape wider than 24 mm and no die-cut labels, so the die-cut checks
// run for model A alone.
const std::vector<Row> kRowsB = {
    {274, 40, 4200, false, u"4mmテープ"},       {259, 60, 4200, false, u"6mmテープ"},
    {260, 90, 4200, false, u"9mmテープ"},       {261, 120, 4200, false, u"12mmテープ"},
    {262, 180, 4200, false, u"18mmテープ"},     {263, 240, 4200, false, u"24mmテープ"},
    {275, 240, 4100, false, u"24mm(ｹｰﾌﾞﾙ用)"}, {277, 240, 4000, false, u"24mm(ｲﾝﾃﾞｯｸｽ用)"},
};
const std::vector<Row>& kRows = A ? kRowsA : kRowsB;
const DWORD n = DWORD(kRows.size());
// The defaults give every continuous row a label length of 10600.
constexpr LONG kDefaultLength = 10600;
constexpr LONG kDpi = A ? 300 : 360;

// What an answer writes.
enum class Out { kNone, kPapers, kSizes, kMinExtent, kMaxExtent, kResolutions, kNames };

// Appends the value's bytes as they lie in memory, which is how the driver's caller would find
// them.
template <class T>
void Append(std::vector<BYTE>& bytes, T value) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&value);
  bytes.insert(bytes.end(), p, p + sizeof value);
}

// The bytes written for `out`, worked out from the rows; names are checked slot by slot instead.
std::vector<BYTE> Expected(Out out, const std::vector<LONG>& lengths) {
  std::vector<BYTE> b;
  switch (out) {
    case Out::kPapers:
      for (const auto& r : kRows) Append<WORD>(b, r.paper);
      break;
    case Out::kSizes:
      // x is the width and y the length, both in tenths of a millimetre.
      for (size_t i = 0; i < kRows.size(); ++i) Append(b, POINT{kRows[i].width, lengths[i]});
      break;
    // 4 mm by 10 mm at least; the largest extent below is 50 or 24 mm by 3 m.
    case Out::kMinExtent: Append(b, POINT{40, 100}); break;
    case Out::kMaxExtent: Append(b, POINT{A ? 500 : 240, 30000}); break;
    case Out::kResolutions: Append(b, POINT{kDpi, kDpi}); break;
    // Answers without output, and names, add no bytes here.
    default: break;
  }
  return b;
}

std::vector<LONG> DefaultLengths() {
  std::vector<LONG> l;
  l.reserve(std::size(kRows));
  // The table's length counts for die-cut rows only: the 4 mm tape gives 10600 and not 4200, while
  // paper 1560 keeps its 92.
  for (const auto& r : kRows) l.push_back(r.dieCut ? r.length : kDefaultLength);
  return l;
}

// Holds an open handle to a fresh test printer; the driver's entry points take both the handle and
// the name.
class MODEL_SUITE(DeviceCapabilitiesTest) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    ASSERT_EQ(testkit::create_test_printer(kPrinterName, u"ORBELL Test Driver", u"FILE:"), kPrinterName);
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, &all));
  }
  void TearDown() override {
    // The handle is still null when SetUp stopped early.
    if (printer_) ClosePrinter(printer_);
    MachineTest::TearDown();
  }
  // Without a DEVMODE the driver answers from its defaults, which is what DefaultLengths
  // describes.
  DWORD Caps(WORD cap, void* out, DEVMODEW* dm = nullptr) {
    return DrvDeviceCapabilities(printer_, name_.data(), cap, out, dm);
  }
  // The driver's own DEVMODE for this printer, as an application gets it.
  std::vector<BYTE> DriverDevMode() {
    // Sized for the private part too, since DM_OUT_BUFFER has the driver fill in the whole
    // structure.
    std::vector<BYTE> dm(sizeof(DEVMODE_BUFFER));
    EXPECT_EQ(GetMergedDevMode(reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, printer_, name_.c_str(),
                               DM_OUT_BUFFER),
              1);
    return dm;
  }
  // Each name is read from the start of its 64-character slot to its NUL; with 0 slots nothing is
  // compared.
  void ExpectNames(const std::vector<char16_t>& out, size_t slots) {
    for (size_t i = 0; i < slots; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(std::u16string(out.data() + i * kSlot), kRows[i].name);
    }
  }

  std::u16string name_ = kPrinterName;
  HANDLE printer_ = nullptr;
};

// What one index should return and which kind of data it should write.
struct CapCase {
  WORD index;
  DWORD result;
  Out out;
};

std::vector<CapCase> AllIndices() {
  std::vector<CapCase> cases;
  // Indices 0 to 40 start out as failures and the known ones are overwritten below, so an index
  // nobody listed must answer -1. The vector's position is the index itself.
  for (WORD i = 0; i <= 40; ++i) cases.push_back({i, kFailed, Out::kNone});
  // Extents are packed with the width in the low word and the length in the high one: 40 and 100
  // give 40 + 6553600 = 6553640. The same two numbers are expected as a POINT in the output.
  auto set = [&](WORD i, DWORD result, Out out = Out::kNone) { cases[i] = {i, result, out}; };
  set(DC_FIELDS, DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_COPIES);
  set(DC_PAPERS, n, Out::kPapers);
  set(DC_PAPERSIZE, n, Out::kSizes);
  set(DC_MINEXTENT, 40 + 100 * 65536u, Out::kMinExtent);
  set(DC_MAXEXTENT, (A ? 500 : 240) + 30000 * 65536u, Out::kMaxExtent);
  set(DC_BINS, 0);
  set(DC_DUPLEX, 0);
  set(DC_SIZE, 220);
  set(DC_EXTRA, A ? 2472 : 2456);
  set(DC_VERSION, 0x401);
  set(DC_DRIVER, 0x535);
  set(DC_BINNAMES, 0);
  set(DC_ENUMRESOLUTIONS, 1, Out::kResolutions);
  set(DC_TRUETYPE, 1);
  set(DC_PAPERNAMES, n, Out::kNames);
  set(DC_ORIENTATION, 270);
  set(DC_COPIES, 999);
  set(DC_EMF_COMPLIANT, 1);
  set(DC_COLLATE, 0);
  set(DC_MEDIAREADY, n, Out::kNames);
  set(DC_STAPLE, 0);
  set(DC_COLORDEVICE, 0);
  set(DC_MEDIATYPENAMES, 0);
  set(DC_MEDIATYPES, 0);
  return cases;
}

TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), EveryIndexAnswersFromTheModelTables) {
  for (const auto& c : AllIndices()) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(Caps(c.index, nullptr), c.result);  // the size call comes first and writes nothing

    // One slot more than the longest answer needs, 16 slots or 2048 bytes on model A, so that an
    // overrun lands in the filling.
    std::vector<BYTE> out(kSlot * 2 * (n + 1), 0xCC);
    EXPECT_EQ(Caps(c.index, out.data()), c.result);
    size_t written = 0;
    if (c.out == Out::kNames) {
      std::vector<char16_t> names(out.size() / 2);
      // Copies the bytes into a real character array instead of casting the byte buffer.
      std::memcpy(names.data(), out.data(), out.size());
      ExpectNames(names, n);
      written = n * kSlot * 2;
    } else {
      std::vector<BYTE> expected = Expected(c.out, DefaultLengths());
      ASSERT_LE(expected.size(), out.size());
      EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + expected.size()), expected);
      written = expected.size();
    }
    // For an index that fails or writes nothing, written is 0 and the whole buffer has to be
    // intact.
    for (size_t i = written; i < out.size(); ++i) ASSERT_EQ(out[i], 0xCC) << "byte " << i;
  }
}

TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), PaperSizesTakeTheCallersLengthExceptOnDieCutLabels) {
  std::vector<BYTE> dm = DriverDevMode();
  // The private fields follow the public part in the same buffer, so one pointer reaches both.
  auto* caller = reinterpret_cast<PRIVATE_DEVMODE*>(dm.data());
  std::vector<LONG> lengths = DefaultLengths();
  caller->customLength[0] = 2500;  // the 4 mm tape, continuous
  lengths[0] = 2500;
  if (A) caller->customLength[11] = 2500;  // a die-cut label keeps its own 9.2 mm
  // Eight bytes, the size of one more POINT, are left behind the answer.
  std::vector<BYTE> out(n * sizeof(POINT) + 8, 0xCC);
  // The public part alone is named in the call; the changed customLength behind it must be found
  // and used.
  EXPECT_EQ(Caps(DC_PAPERSIZE, out.data(), &caller->dmPublic), n);
  std::vector<BYTE> expected = Expected(Out::kSizes, lengths);
  EXPECT_EQ(std::vector<BYTE>(out.begin(), out.begin() + expected.size()), expected);
  if (A) {
    // Repeats the one row of interest by number: y is 92, not the 2500 set above.
    EXPECT_EQ(reinterpret_cast<POINT*>(out.data())[11].y, 92);
  }
}

TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), AFailedWorkBufferAnswersMinusOneAndWritesNothing) {
  std::vector<BYTE> out(64, 0xCC);
  // The fault is meant for one allocation, so it is armed anew before the second call.
  winplat::FailNext("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(Caps(DC_PAPERS, out.data()), kFailed);
  winplat::FailNext("GlobalAlloc", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(DrvSplDeviceCaps(printer_, name_.data(), DC_PAPERNAMES, out.data(), 32, nullptr), kFailed);
  EXPECT_EQ(out, std::vector<BYTE>(64, 0xCC));
}

TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), TheSpoolersPaperNameQueryFillsWholeSlotsOnly) {
  // chars is the buffer's size in characters and only full slots of 64 are used: 200 gives 3 with
  // 8 characters over, 64 gives 1, 63 gives none and so fails. With 2560 there is room for 40, but
  // the answer stops at n. Without a buffer the call returns n, and capabilities other than the
  // two name lists fail.
  struct {
    WORD cap;
    bool output;
    DWORD chars;
    DWORD result;
    size_t slots;
  } const cases[] = {
      {DC_PAPERNAMES, false, 0, n, 0},  {DC_PAPERNAMES, true, 200, 3, 3}, {DC_PAPERNAMES, true, 63, kFailed, 0},
      {DC_PAPERNAMES, true, 64, 1, 1},  {DC_MEDIAREADY, true, 200, 3, 3}, {DC_MEDIAREADY, false, 0, n, 0},
      {DC_PAPERNAMES, true, 64 * 40, n, n}, {DC_PAPERS, true, 200, kFailed, 0}, {DC_COPIES, false, 0, kFailed, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cap << " " << c.chars);
    // 0xCCCC marks untouched characters, including the 8 that follow the largest size passed in.
    std::vector<char16_t> out(64 * 40 + 8, u'\xCCCC');
    EXPECT_EQ(DrvSplDeviceCaps(printer_, name_.data(), c.cap, c.output ? out.data() : nullptr, c.chars, nullptr),
              c.result);
    ExpectNames(out, c.slots);
    // Starts right after the last full slot, so a name begun in the 8 leftover characters would be
    // caught.
    for (size_t i = c.slots * kSlot; i < out.size(); ++i) ASSERT_EQ(out[i], u'\xCCCC') << "character " << i;
  }
}

TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), NamesLongerThanASlotAreCutTo63Characters) {
  // The module's rows 301..303 are named with 70, 63 and 64 characters.
  const std::u16string digits70 = u"0123456789012345678901234567890123456789012345678901234567890123456789";
  // The one name that fits exactly: 63 characters and the NUL fill the slot, so nothing is cut.
  const std::u16string letters63 = u"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabc";
  const std::u16string letters64 = u"KLMNOPQRSTKLMNOPQRSTKLMNOPQRSTKLMNOPQRSTKLMNOPQRSTKLMNOPQRSTKLMN";
  const std::u16string expected[] = {digits70.substr(0, 63), letters63, letters64.substr(0, 63)};
  std::u16string path = testkit::install_program(LONG_NAMES_DLL, u"C:\\Windows\\System32");
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();
  // Both entry points are fetched from the loaded module; calling them by name would reach the
  // driver linked into this test, with its ordinary rows.
  auto caps = reinterpret_cast<PFN_DrvDeviceCapabilities>(GetProcAddress(module, "DrvDeviceCapabilities"));
  auto spl = reinterpret_cast<PFN_DrvSplDeviceCaps>(GetProcAddress(module, "DrvSplDeviceCaps"));
  ASSERT_TRUE(caps && spl);

  // The first buffer takes the full list, the second has room for three slots and 8 characters, so
  // both name queries are held to the same cut.
  std::vector<char16_t> all(kSlot * n, u'\xCCCC'), three(200, u'\xCCCC');
  EXPECT_EQ(caps(printer_, name_.data(), DC_PAPERNAMES, all.data(), nullptr), n);
  EXPECT_EQ(spl(printer_, name_.data(), DC_PAPERNAMES, three.data(), DWORD(three.size()), nullptr), 3u);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (const auto* out : {&all, &three}) {
      EXPECT_EQ(std::u16string(out->data() + i * kSlot), expected[i]);
      // The slot's last place must be the terminator, or a name would run on into the next slot.
      EXPECT_EQ((*out)[i * kSlot + 63], u'\0');
    }
  }
  // Three slots end at character 192, and the write has to end there too.
  EXPECT_EQ(three[3 * kSlot], u'\xCCCC');
  FreeLibrary(module);
}

// The library as applications reach it: a printer whose driver's config file is this model's library,
// asked through the platform's DeviceCapabilitiesW.
TEST_F(MODEL_SUITE(DeviceCapabilitiesTest), ThePlatformsQueryReachesTheInstalledLibrary) {
  // The library has to be in the driver folder before the printer that names it as config file is
  // installed.
  std::error_code ec;
  std::filesystem::copy_file(UI_LIBRARY_DLL, winplat::SpoolDriverFolder() / (A ? "ORBM310UI.DLL" : "ORBM220UI.DLL"),
                             std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::u16string ui = A ? u"ORBM310UI.DLL" : u"ORBM220UI.DLL";
  ASSERT_TRUE(winplat::InstallPrinterWithDriver("ORBTEST.DLL", u"ORBELL UI Driver", u"Orbell Printer", u"FILE:", ui,
                                                u"ORBTEST.GPD"));
  // One element more than the answer needs; it must still hold 0xCCCC afterwards.
  std::vector<WORD> papers(n + 1, 0xCCCC);
  EXPECT_EQ(DeviceCapabilitiesW(u"Orbell Printer", nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(papers.data()),
                                nullptr),
            int(n));
  for (size_t i = 0; i < n; ++i) EXPECT_EQ(papers[i], kRows[i].paper);
  EXPECT_EQ(papers[n], 0xCCCC);
  std::vector<char16_t> names(kSlot * n);
  EXPECT_EQ(DeviceCapabilitiesW(u"Orbell Printer", nullptr, DC_PAPERNAMES, names.data(), nullptr), int(n));
  ExpectNames(names, n);
  // An index the driver fails arrives at the application as -1.
  EXPECT_EQ(DeviceCapabilitiesW(u"Orbell Printer", nullptr, DC_NUP, nullptr, nullptr), -1);

  // The spooler binds the paper-name entry by its ordinal.
  HMODULE module = LoadLibraryW((u"C:\\Windows\\system32\\spool\\DRIVERS\\ARM64\\3\\" + ui).c_str());
  ASSERT_NE(module, nullptr);
  // MAKEINTRESOURCEA turns the number into an ordinal lookup, so this compares export 254 with the
  // export found by name.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(254)), GetProcAddress(module, "DrvSplDeviceCaps"));
  // Two failed lookups would compare equal as well, so the name must also be shown to exist.
  EXPECT_NE(GetProcAddress(module, "DrvSplDeviceCaps"), nullptr);
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(260)), GetProcAddress(module, "DrvDeviceCapabilities"));
  FreeLibrary(module);
}

}  // namespace
