// Printer data: exact sizes and types, ERROR_MORE_DATA, missing values, the Ex forms' keys and the
// print server's values. These functions return the error code.
#include <cstring>

#include "spool_fixture.h"

using namespace spooltest;
using testkit::u16;

namespace {

// Stores values with a printer and reads them back, checking type, size and bytes, and which key a
// value is found under. DataCase and kValues hold sample values of different types, and text_bytes
// builds the byte form of the texts. Unlike most spooler functions, the ones tested here return
// their error, so the tests compare return values and leave GetLastError alone. Values last within
// a test, so a write has to come before the read that expects it.
class PrinterDataTest : public SpoolTest {};

// One sample value. The size is that of the byte list, so an empty list means a value that exists
// with no data.
struct DataCase {
  const char16_t* name;
  DWORD type;
  std::vector<BYTE> bytes;
};

// Copies the text as UTF-16 and leaves one zero unit at the end. OrbSession has 10 units, which
// gives (10 + 1) * 2 = 22 bytes.
std::vector<BYTE> text_bytes(std::u16string_view s) {
  std::vector<BYTE> b((s.size() + 1) * 2, 0);
  std::memcpy(b.data(), s.data(), s.size() * 2);
  return b;
}

// The last entry states its length because a view made from a plain literal would stop at the
// first zero. Its 8 units are A1B2, a zero, C3 and a zero; text_bytes adds the zero that closes
// the list, giving 18 bytes.
const DataCase kValues[] = {
    {u"Private DevMode", REG_BINARY, {0, 0, 0, 0}},
    {u"PrintLogValue", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}},
    {u"SessionName", REG_SZ, text_bytes(u"OrbSession")},
    {u"InstallTime", REG_BINARY, std::vector<BYTE>(16, 0)},
    {u"Empty", REG_BINARY, {}},
    {u"HardwareSerialID", REG_MULTI_SZ, text_bytes(std::u16string_view(u"A1B2\0C3\0", 8))},  // two texts and the end
};

// Each value is read with no room, one byte short and with room to spare. The first two must
// report the full size without success.
TEST_F(PrinterDataTest, ValuesComeBackWithTheirTypeAndExactSize) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  ASSERT_NE(h, nullptr);
  for (const auto& c : kValues) {
    SCOPED_TRACE(testkit::u8(c.name));
    // The plain functions take writable pointers, so name and data are copied and the sample stays
    // as it was.
    std::u16string name = c.name;
    std::vector<BYTE> in = c.bytes;
    ASSERT_EQ(SetPrinterDataW(h, name.data(), c.type, in.data(), DWORD(in.size())), DWORD(ERROR_SUCCESS));

    DWORD type = 0, needed = 0;
    DWORD size = DWORD(c.bytes.size());
    // An empty value has no short buffer to try: zero bytes already hold it, and size - 1 would
    // wrap around to a huge number.
    if (size) {
      EXPECT_EQ(GetPrinterDataW(h, name.data(), &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
      EXPECT_EQ(needed, size);
      EXPECT_EQ(type, c.type);
      std::vector<BYTE> shorter(size - 1, 0xCC);
      EXPECT_EQ(GetPrinterDataW(h, name.data(), &type, shorter.data(), size - 1, &needed), DWORD(ERROR_MORE_DATA));
      EXPECT_EQ(needed, size);
    }
    // The 8 extra bytes keep the filler, so the first byte behind the value can be checked, even
    // for the empty value.
    std::vector<BYTE> out(size + 8, 0xCC);
    // Reset so that the type must come from this call and not from the short ones before it.
    type = 0;
    EXPECT_EQ(GetPrinterDataW(h, name.data(), &type, out.data(), DWORD(out.size()), &needed), DWORD(ERROR_SUCCESS));
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(needed, size);
    EXPECT_TRUE(testkit::BytesEqual(c.bytes, {out.data(), size}));
    EXPECT_EQ(out[size], 0xCC);  // nothing written past the value
  }
}

// An unknown value and an unknown key give the same error, while an empty key name is treated as a
// bad argument.
TEST_F(PrinterDataTest, MissingValuesAndKeysAreNotFound) {
  HANDLE h = open();
  std::u16string missing = u"NoSuchValue";
  DWORD type = 0, needed = 0;
  BYTE buf[16];
  EXPECT_EQ(GetPrinterDataW(h, missing.data(), &type, buf, sizeof buf, &needed), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(h, u"NoSuchKey", u"x", &type, buf, sizeof buf, &needed), DWORD(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetPrinterDataExW(h, u"", u"x", &type, buf, sizeof buf, &needed), DWORD(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetPrinterDataW(reinterpret_cast<HANDLE>(0x77), missing.data(), &type, buf, sizeof buf, &needed),
            DWORD(ERROR_INVALID_HANDLE));
}

TEST_F(PrinterDataTest, ExFormsUseSubkeysOfThePrinterAndShareThePrinterDriverDataKey) {
  HANDLE h = open(kPrinter, PRINTER_ALL_ACCESS);
  DWORD one = 1;
  // Written with the key named and read back by the function without a key, which shows that both
  // use one place.
  ASSERT_EQ(SetPrinterDataExW(h, u"PrinterDriverData", u"Permission", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            DWORD(ERROR_SUCCESS));
  std::u16string name = u"Permission";
  DWORD type = 0, value = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(h, name.data(), &type, reinterpret_cast<BYTE*>(&value), 4, &needed), DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 1u);

  // A backslash in the key name leads to a nested key.
  ASSERT_EQ(SetPrinterDataExW(h, u"Orbell\\Settings", u"Depth", REG_DWORD, reinterpret_cast<BYTE*>(&one), 4),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(GetPrinterDataExW(h, u"Orbell\\Settings", u"Depth", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            DWORD(ERROR_SUCCESS));
  std::u16string depth = u"Depth";
  // The plain function looks in PrinterDriverData alone, so the value in the other key is not
  // found, although it was just read with its key.
  EXPECT_EQ(GetPrinterDataW(h, depth.data(), &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));

  EXPECT_EQ(DeletePrinterDataExW(h, u"Orbell\\Settings", u"Depth"), DWORD(ERROR_SUCCESS));
  // The printer handle is unchanged, so a missing value after the deletion means it was really
  // removed.
  EXPECT_EQ(GetPrinterDataExW(h, u"Orbell\\Settings", u"Depth", &type, reinterpret_cast<BYTE*>(&value), 4, &needed),
            DWORD(ERROR_FILE_NOT_FOUND));
}

TEST_F(PrinterDataTest, DsSpoolerPublishesThisComputerAsServerName) {
  HANDLE h = open();
  // The expected name is read from the machine's settings, so the test holds for whatever name
  // they give.
  std::u16string computer = u16(winplat::MachineSetting("machine", "ComputerName"));
  WCHAR server[260] = {};
  DWORD type = 0, needed = 0;
  // 520 is the size of the 260-unit array in bytes; these functions count bytes, not characters.
  ASSERT_EQ(GetPrinterDataExW(h, u"DsSpooler", u"serverName", &type, reinterpret_cast<BYTE*>(server), 520, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::u16string(server), computer);
  EXPECT_EQ(needed, (computer.size() + 1) * 2);
  WCHAR printer[260] = {};
  ASSERT_EQ(GetPrinterDataExW(h, u"DsSpooler", u"printerName", &type, reinterpret_cast<BYTE*>(printer), 520, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(std::u16string(printer), kPrinter);
}

// The value is first asked for its size, then fetched into a buffer of exactly that size.
TEST_F(PrinterDataTest, ServerHandleAnswersTheDefaultSpoolDirectory) {
  HANDLE server = open(u"");
  ASSERT_NE(server, nullptr);
  std::u16string name = SPLREG_DEFAULT_SPOOL_DIRECTORY;
  std::u16string expected = u"C:\\Windows\\system32\\spool\\PRINTERS";
  DWORD type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(server, name.data(), &type, nullptr, 0, &needed), DWORD(ERROR_MORE_DATA));
  EXPECT_EQ(needed, (expected.size() + 1) * 2);
  // From bytes to units: the path has 34 units, so needed is (34 + 1) * 2 = 70 and the buffer gets
  // 35.
  std::vector<WCHAR> dir(needed / 2);
  ASSERT_EQ(GetPrinterDataW(server, name.data(), &type, reinterpret_cast<BYTE*>(dir.data()), needed, &needed),
            DWORD(ERROR_SUCCESS));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::u16string(dir.data()), expected);
}

// The handle with use access may read but not write, through the plain form and the Ex form alike.
TEST_F(PrinterDataTest, SettingNeedsAdministerAccess) {
  HANDLE use = open(kPrinter, PRINTER_ACCESS_USE);
  ASSERT_NE(use, nullptr);
  std::u16string name = u"Private DevMode";
  BYTE zero[4] = {};
  EXPECT_EQ(SetPrinterDataW(use, name.data(), REG_BINARY, zero, 4), DWORD(ERROR_ACCESS_DENIED));
  EXPECT_EQ(SetPrinterDataExW(use, u"PrinterDriverData", name.c_str(), REG_BINARY, zero, 4), DWORD(ERROR_ACCESS_DENIED));
  DWORD type = 0, needed = 0;
  // The result is a missing value, not a refusal: reading is permitted, and neither refused write
  // stored anything.
  EXPECT_EQ(GetPrinterDataW(use, name.data(), &type, zero, 4, &needed), DWORD(ERROR_FILE_NOT_FOUND));
}

}  // namespace
