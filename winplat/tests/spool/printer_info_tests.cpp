// GetPrinterW and EnumPrintersW: the size protocol, and records packed with their strings and DEVMODE
// inside the caller's buffer.
#include <algorithm>
#include <cstring>

#include "spool_fixture.h"

using namespace spooltest;
using testkit::u16;

namespace {

// Asks for printer records at several levels and checks sizes, contents and where the strings and
// the DEVMODE lie. The usual path is a size query, a call with a buffer of that size, then a cast
// of the buffer to the record of the level; two_calls does the first two steps. Pointers in a
// record lead into the same buffer, so the buffer must outlive them. The DEVMODE tests also go the
// other way, putting their own DEVMODE into a record that was read and storing it with
// SetPrinterW.
class PrinterInfoTest : public SpoolTest {};

// The record size is written out as a number so that the needed size is compared with something
// independent of the headers.
struct LevelCase {
  DWORD level;
  size_t record;  // documented Win64 record size
};
// Level 4, for example, holds two pointers and one DWORD: 8 + 8 + 4 = 20, rounded up to 24 for
// alignment.
constexpr LevelCase kLevels[] = {{1, 32}, {2, 136}, {4, 24}, {5, 32}};

TEST_F(PrinterInfoTest, SizeQueryExactSizeAndOneByteShortForEveryLevel) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr);
  for (const auto& c : kLevels) {
    SCOPED_TRACE(c.level);
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(h, c.level, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // More than the record alone, because its strings are packed into the same buffer.
    ASSERT_GT(needed, c.record);

    // One byte short must fail completely and still report the full size, so a caller can retry
    // with it.
    std::vector<BYTE> shorter(needed - 1);
    DWORD again = 0;
    EXPECT_FALSE(GetPrinterW(h, c.level, shorter.data(), needed - 1, &again));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(again, needed);

    std::vector<BYTE> exact(needed);
    EXPECT_TRUE(GetPrinterW(h, c.level, exact.data(), needed, &again));
    EXPECT_EQ(again, needed);

    // Extra room does not change the reported size: it is what the data needs, not what the buffer
    // offers.
    std::vector<BYTE> larger(needed + 1);
    EXPECT_TRUE(GetPrinterW(h, c.level, larger.data(), needed + 1, &again));
    EXPECT_EQ(again, needed);
  }
}

// Checks the place of a string as well as its text, since a pointer out of the buffer could still
// show the right text.
TEST_F(PrinterInfoTest, StringsOfEachLevelLiveInsideTheCallersBuffer) {
  HANDLE h = open();
  ASSERT_NE(h, nullptr);
  auto b1 = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 1, p, cb, n); });
  auto* i1 = reinterpret_cast<PRINTER_INFO_1W*>(b1.data());
  EXPECT_TRUE(inside(b1, i1->pName) && inside(b1, i1->pDescription));
  EXPECT_EQ(std::u16string(i1->pName), kPrinter);
  // The description is the printer name, the driver name and a third part that is empty here,
  // which leaves the comma at the end.
  EXPECT_EQ(std::u16string(i1->pDescription), std::u16string(kPrinter) + u"," + kDriver + u",");

  auto b2 = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* i2 = reinterpret_cast<PRINTER_INFO_2W*>(b2.data());
  // Null, not an empty text, marks a printer of this machine that was asked for without a server
  // name.
  EXPECT_EQ(i2->pServerName, nullptr);
  for (LPWSTR s : {i2->pPrinterName, i2->pPortName, i2->pDriverName, i2->pPrintProcessor, i2->pDatatype})
    EXPECT_TRUE(inside(b2, s));
  EXPECT_EQ(std::u16string(i2->pPrinterName), kPrinter);
  EXPECT_EQ(std::u16string(i2->pPortName), u"FILE:");
  EXPECT_EQ(std::u16string(i2->pDriverName), kDriver);
  EXPECT_EQ(std::u16string(i2->pPrintProcessor), u"winprint");
  EXPECT_EQ(std::u16string(i2->pDatatype), u"RAW");
  EXPECT_TRUE(i2->Attributes & PRINTER_ATTRIBUTE_LOCAL);
  EXPECT_EQ(i2->cJobs, 0u);

  auto b4 = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 4, p, cb, n); });
  auto* i4 = reinterpret_cast<PRINTER_INFO_4W*>(b4.data());
  EXPECT_EQ(std::u16string(i4->pPrinterName), kPrinter);
  EXPECT_EQ(i4->pServerName, nullptr);
  EXPECT_TRUE(i4->Attributes & PRINTER_ATTRIBUTE_LOCAL);

  auto b5 = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 5, p, cb, n); });
  auto* i5 = reinterpret_cast<PRINTER_INFO_5W*>(b5.data());
  EXPECT_EQ(std::u16string(i5->pPortName), u"FILE:");
  EXPECT_EQ(i5->DeviceNotSelectedTimeout, 15000u);
  EXPECT_EQ(i5->TransmissionRetryTimeout, 45000u);
}

// Stores a DEVMODE with private data and reads it back, to show that the private bytes are kept
// and not just the public part.
TEST_F(PrinterInfoTest, StoredDevModeComesBackWholeAndAlignedInsideTheBuffer) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  auto before = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(before.data());

  // A driver DEVMODE: the public part and 12 private bytes.
  std::vector<BYTE> dm(sizeof(DEVMODEW) + 12);
  // The public structure is laid over the start of the byte vector; the private bytes follow it
  // directly.
  auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
  std::memcpy(pub->dmDeviceName, kPrinter, sizeof(kPrinter));
  pub->dmSpecVersion = DM_SPECVERSION;
  // The two sizes together tell the receiver how much to copy: 220 public and 12 private bytes,
  // 232 in all.
  pub->dmSize = sizeof(DEVMODEW);
  pub->dmDriverExtra = 12;
  pub->dmFields = DM_ORIENTATION | DM_PAPERSIZE;
  pub->dmOrientation = DMORIENT_LANDSCAPE;
  // The bytes run from A0 to AB, all different, so a shifted or shortened copy would not match.
  for (int i = 0; i < 12; ++i) dm[sizeof(DEVMODEW) + i] = BYTE(0xA0 + i);
  info->pDevMode = pub;
  ASSERT_TRUE(SetPrinterW(h, 2, before.data(), 0)) << GetLastError();

  auto after = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* got = reinterpret_cast<PRINTER_INFO_2W*>(after.data());
  ASSERT_NE(got->pDevMode, nullptr);
  EXPECT_TRUE(inside(after, got->pDevMode));
  // Tests the last byte, as a DEVMODE that starts in the buffer could still end outside it.
  EXPECT_TRUE(inside(after, reinterpret_cast<BYTE*>(got->pDevMode) + dm.size() - 1));
  // The strings in the buffer can have odd lengths, so an aligned start for the DEVMODE does not
  // come by itself.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(got->pDevMode) % alignof(void*), 0u);
  EXPECT_TRUE(testkit::BytesEqual(dm, {reinterpret_cast<BYTE*>(got->pDevMode), dm.size()}));
}

// DEVMODEA holds 32 bytes of name: a longer Shift-JIS name keeps its whole characters, never a lone
// lead byte.
TEST_F(PrinterInfoTest, AnsiDevModeCutsALongDeviceNameAtAWholeCharacter) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  auto before = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterW(h, 2, p, cb, n); });
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(before.data());
  DEVMODEW dm{};
  // The wide field has 32 units, so all 17 fit and the zeros after them end the name. The limit is
  // met only when the name is converted.
  std::u16string name(17, u'テ');  // 34 bytes in code page 932
  std::memcpy(dm.dmDeviceName, name.data(), name.size() * sizeof(WCHAR));
  dm.dmSpecVersion = DM_SPECVERSION;
  dm.dmSize = sizeof dm;
  info->pDevMode = &dm;
  ASSERT_TRUE(SetPrinterW(h, 2, before.data(), 0)) << GetLastError();

  auto ansi = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return GetPrinterA(h, 2, p, cb, n); });
  const DEVMODEA* got = reinterpret_cast<PRINTER_INFO_2A*>(ansi.data())->pDevMode;
  ASSERT_NE(got, nullptr);
  std::string expected;
  // Fifteen characters take 30 bytes. A sixteenth would fill all 32 and leave no room for the
  // final zero.
  for (int i = 0; i < 15; ++i) expected += "\x83\x65";
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->dmDeviceName)), expected);
  // Both remaining bytes are zero: the name is ended, and half of a sixteenth character was not
  // left behind.
  EXPECT_EQ(got->dmDeviceName[30], 0);
  EXPECT_EQ(got->dmDeviceName[31], 0);
}

TEST_F(PrinterInfoTest, EnumPrintersListsEveryLocalPrinterAtLevels124) {
  // A second printer makes the loop step from one record to the next, which a single record would
  // not test.
  ASSERT_EQ(testkit::create_test_printer(u"Second Printer", kDriver, u"LPT1:"), u"Second Printer");
  for (DWORD level : {1u, 2u, 4u}) {
    SCOPED_TRACE(level);
    // Starts with a wrong count, so the 2 expected below must have been written by the call.
    DWORD returned = 99;
    auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) {
      return EnumPrintersW(PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS, nullptr, level, p, cb, n, &returned);
    });
    ASSERT_EQ(returned, 2u);
    std::vector<std::u16string> names;
    for (DWORD i = 0; i < returned; ++i) {
      // The records differ in size by level, so the index has to be applied to the right type to
      // reach the second one.
      LPWSTR name = level == 1   ? reinterpret_cast<PRINTER_INFO_1W*>(buf.data())[i].pName
                    : level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buf.data())[i].pPrinterName
                                 : reinterpret_cast<PRINTER_INFO_4W*>(buf.data())[i].pPrinterName;
      EXPECT_TRUE(inside(buf, name));
      names.emplace_back(name);
    }
    // Sorted because the test asks for both printers but not for a particular order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::u16string>{kPrinter, u"Second Printer"}));
  }
}

// Naming the server changes the result even on the same machine: the server name is filled in and
// the printer name becomes the server, a backslash and the plain name.
TEST_F(PrinterInfoTest, EnumPrintersByServerNameGivesServerQualifiedNames) {
  std::u16string server = u"\\\\" + u16(winplat::MachineSetting("machine", "ComputerName"));
  DWORD returned = 0;
  auto buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) {
    return EnumPrintersW(PRINTER_ENUM_NAME, server.data(), 2, p, cb, n, &returned);
  });
  ASSERT_EQ(returned, 1u);
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
  EXPECT_EQ(std::u16string(info->pServerName), server);
  EXPECT_EQ(std::u16string(info->pPrinterName), server + u"\\" + kPrinter);
}

TEST_F(PrinterInfoTest, EmptyEnumerationSucceedsWithNothingNeeded) {
  // Both start at 7 so that the zeros below prove they were written.
  DWORD needed = 7, returned = 7;
  // This machine has no printer connections.
  EXPECT_TRUE(EnumPrintersW(PRINTER_ENUM_CONNECTIONS, nullptr, 2, nullptr, 0, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
}

TEST_F(PrinterInfoTest, BadLevelsAndHandles) {
  HANDLE h = open();
  DWORD needed = 0;
  // The level is judged before the buffer, so the error is not the one for a buffer that is too
  // small.
  EXPECT_FALSE(GetPrinterW(h, 10, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
  // Here the level is valid and the handle is not, which keeps the two errors apart.
  EXPECT_FALSE(GetPrinterW(reinterpret_cast<HANDLE>(0x1234), 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
  DWORD returned = 0;
  EXPECT_FALSE(EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 6, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

}  // namespace
