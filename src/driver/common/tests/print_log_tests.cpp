// Where a printer's usage-log flag lives, and the other printer-data values of the print-log module.
#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "model_suite.h"
#include "driver/common/print_log.h"
#include "test_devmode.h"
#include "testkit/debug_log.h"
#include "testkit/registry_dump.h"
#include "testkit/strings.h"

namespace {

class MODEL_SUITE(PrintLogTest) : public drvtest::PrinterTest {};

struct Stored {
  bool present = false;
  DWORD type = REG_DWORD;
  DWORD value = 0;
};
constexpr Stored None{};
constexpr Stored Dword(DWORD v) { return {true, REG_DWORD, v}; }
constexpr Stored Typed(DWORD type, DWORD v) { return {true, type, v}; }

struct FlagCase {
  const char* what;
  const char16_t* port;
  bool connection;  // opened as \\server\printer
  Stored driverValue, tempValue, printerValue;
  int registryMode, printerDataMode;
};

TEST_F(MODEL_SUITE(PrintLogTest), UsageLogFlagComesFromWhereThePrinterKeepsIt) {
  const FlagCase cases[] = {
      {"USB: the driver's value over the printer data", u"USB001", false, Dword(1), None, Dword(0), 1, 1},
      {"USB: nothing recorded", u"USB001", false, None, None, Dword(1), -1, -1},
      {"USB: value of the wrong type", u"USB001", false, Typed(REG_BINARY, 1), None, None, -1, -1},
      {"USB: the -temp value is not read", u"USB001", false, None, Dword(0), None, -1, -1},
      {"network port: nothing recorded", u"IP_10.0.0.5", false, None, None, None, -1, -1},
      {"network port: PrintLogValue", u"IP_10.0.0.5", false, None, None, Dword(1), -1, 1},
      {"network port: PrintLogValue 0", u"IP_10.0.0.5", false, Dword(1), None, Dword(0), -1, 0},
      {"network port: PrintLogValue of the wrong type", u"IP_10.0.0.5", false, None, None,
       Typed(REG_BINARY, 1), -1, -1},
      {"network port: the installer's -temp value", u"IP_10.0.0.5", false, None, Dword(0), None, 0, -1},
      {"network port: -temp of the wrong type", u"IP_10.0.0.5", false, None, Typed(REG_SZ, 0x31), None, -1, -1},
      {"network port: the driver's value is not read", u"IP_10.0.0.5", false, Dword(1), None, None, -1, -1},
      {"port names compare with case", u"usb002", false, Dword(1), None, Dword(0), -1, 0},
      {"connection: the driver's value", u"LPT3:", true, Dword(1), Dword(0), Dword(0), 1, 1},
      {"connection: nothing recorded", u"LPT3:", true, None, None, Dword(1), -1, -1},
  };
  CreatePrintLogKey();
  int n = 0;
  for (const FlagCase& c : cases) {
    std::u16string name = u"Flag " + testkit::u16(std::to_string(n++));
    HANDLE h = AddPrinter(name, c.port);
    if (c.connection) {
      std::u16string unc = u"\\\\ORBELL-PC\\" + name;
      PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
      ASSERT_TRUE(OpenPrinterW(unc.data(), &h, &full));
    }
    DeletePrintLogValue(kDriver);
    DeletePrintLogTempValue(kDriver);
    if (c.driverValue.present) SetPrintLogValue(kDriver, c.driverValue.value, c.driverValue.type);
    if (c.tempValue.present) SetPrintLogValue(std::u16string(kDriver) + u"-temp", c.tempValue.value, c.tempValue.type);
    if (c.printerValue.present) SetPrinterDword(h, u"PrintLogValue", c.printerValue.value, c.printerValue.type);
    EXPECT_EQ(QueryUsageLogFlag(h, kUsageLogRegistryMode), c.registryMode) << c.what;
    EXPECT_EQ(QueryUsageLogFlag(h, kUsageLogPrinterDataMode), c.printerDataMode) << c.what;
    if (c.connection) ClosePrinter(h);
  }
  EXPECT_EQ(QueryUsageLogFlag(nullptr, kUsageLogPrinterDataMode), -1);
}

TEST_F(MODEL_SUITE(PrintLogTest), PrintLogValueIsWrittenForLocalPrintersOffUsbOnly) {
  HANDLE usb = AddPrinter(u"Usb Label", u"USB001");
  EXPECT_EQ(WritePrintLogPrinterValue(printer_, 1), 1);
  EXPECT_EQ(WritePrintLogPrinterValue(usb, 1), 0);
  DWORD type = 0;
  bool found = false;
  EXPECT_EQ(PrinterData(printer_, u"PrintLogValue", &type, &found), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
  PrinterData(usb, u"PrintLogValue", &type, &found);
  EXPECT_FALSE(found);
}

TEST_F(MODEL_SUITE(PrintLogTest), RegistryValuesNeedTheInstallersKey) {
  DWORD value = 7;
  WCHAR id[40];
  // Without the key nothing is read and nothing is created.
  EXPECT_EQ(ReadPrintLogValue(kDriver, &value), 0);
  EXPECT_EQ(WritePrintLogValue(kDriver, 1), 0);
  EXPECT_EQ(WriteInstallationId(u"{A}"), 0);
  EXPECT_EQ(ReadInstallationId(id, 40), 0);
  WCHAR path[kPrintLogPathChars];
  GetPrintLogKeyPath(path);
  EXPECT_EQ(std::u16string(path), u"SOFTWARE\\HALVERN CO.,LTD.\\ORBELL LDX10 Printer Driver\\PrintLog");
  HKEY key = nullptr;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);

  CreatePrintLogKey();
  EXPECT_EQ(WritePrintLogValue(kDriver, 1), 1);
  EXPECT_EQ(WritePrintLogTempValue(kDriver, 0), 1);
  EXPECT_EQ(WriteInstallationId(u"{0F1E2D3C}"), 1);
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, path, kDriver), "REG_DWORD 0x00000001");
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, path, u"ORBELL Test Driver-temp"), "REG_DWORD 0x00000000");
  EXPECT_EQ(testkit::registry_value(HKEY_LOCAL_MACHINE, path, u"UUID"), "REG_SZ \"{0F1E2D3C}\"");
  ASSERT_EQ(ReadPrintLogValue(kDriver, &value), 1);
  EXPECT_EQ(value, 1u);
  ASSERT_EQ(ReadPrintLogTempValue(kDriver, &value), 1);
  EXPECT_EQ(value, 0u);
  ASSERT_EQ(ReadInstallationId(id, 40), 1);
  EXPECT_EQ(std::u16string(id), u"{0F1E2D3C}");
  EXPECT_EQ(ReadInstallationId(id, 5), 0);  // does not fit: nothing read
  EXPECT_EQ(DeletePrintLogValue(kDriver), 1);
  EXPECT_EQ(DeletePrintLogValue(kDriver), 0);
  EXPECT_EQ(DeletePrintLogTempValue(kDriver), 1);
  EXPECT_EQ(ReadPrintLogValue(kDriver, &value), 0);
  SetPrintLogValue(u"UUID", 5);  // not text
  EXPECT_EQ(ReadInstallationId(id, 40), 0);
  // A "-temp" name longer than 259 characters is not formed.
  std::u16string longDriver(256, u'd');
  EXPECT_EQ(WritePrintLogTempValue(longDriver.c_str(), 1), 0);
}

struct UserDataCase {
  const char* what;
  std::vector<int32_t> stored;  // as 32-bit values
  size_t storedBytes;           // 0: no value
  DWORD type;
  DWORD result;
  int32_t first, second, third;  // after the call, starting from 11, 12, 13
};

TEST_F(MODEL_SUITE(PrintLogTest), UserPrinterDataReplacesOnlyStoredNonZeroChoices) {
  const UserDataCase cases[] = {
      {"no value", {}, 0, REG_BINARY, ERROR_FILE_NOT_FOUND, 11, 12, 13},
      {"8 bytes {0, 5}", {0, 5}, 8, REG_BINARY, 0, 11, 5, 13},
      {"12 bytes as the language monitor writes them", {3, 0, -1}, 12, REG_DWORD, 0, 3, 12, -1},
      {"4 bytes", {7}, 4, REG_BINARY, 0, 7, 12, 13},
      {"5 bytes cover the first value only", {7, 0x55}, 5, REG_BINARY, 0, 7, 12, 13},
      {"16 bytes", {1, 2, 3, 4}, 16, REG_BINARY, 0, 1, 2, 3},
      {"20 bytes do not fit", {1, 2, 3, 4, 5}, 20, REG_BINARY, ERROR_MORE_DATA, 11, 12, 13},
  };
  const std::u16string value = u"ORBELL-PC\\User";
  for (const UserDataCase& c : cases) {
    DeletePrinterDataW(printer_, const_cast<LPWSTR>(value.c_str()));
    if (c.storedBytes) {
      std::vector<uint8_t> bytes(c.stored.size() * 4);
      std::memcpy(bytes.data(), c.stored.data(), bytes.size());
      bytes.resize(c.storedBytes);
      ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(value.c_str()), c.type, bytes.data(),
                                static_cast<DWORD>(bytes.size())),
                ERROR_SUCCESS);
    }
    INT32 a = 11, b = 12, d = 13;
    EXPECT_EQ(ReadUserPrinterData(printer_, u"ORBELL-PC", u"User", &a, &b, &d), c.result) << c.what;
    EXPECT_EQ(std::vector<int32_t>({a, b, d}), std::vector<int32_t>({c.first, c.second, c.third})) << c.what;
  }
  // Pointers may be absent.
  const int32_t three[3] = {3, 4, 5};
  ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(value.c_str()), REG_BINARY,
                            reinterpret_cast<LPBYTE>(const_cast<int32_t*>(three)), 12),
            ERROR_SUCCESS);
  INT32 third = 0;
  EXPECT_EQ(ReadUserPrinterData(printer_, u"ORBELL-PC", u"User", nullptr, nullptr, &third), 0u);
  EXPECT_EQ(third, 5);
}

TEST_F(MODEL_SUITE(PrintLogTest), InstallTimeIsWrittenOnce) {
  SYSTEMTIME t{};
  EXPECT_EQ(ReadInstallTime(printer_, &t), 0);
  ASSERT_EQ(EnsureInstallTime(printer_, printerName_.c_str()), 1);
  DWORD type = 0;
  bool found = false;
  EXPECT_EQ(PrinterData(printer_, u"InstallTime", &type, &found), std::vector<uint8_t>(16, 0));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(EnsureInstallTime(printer_, printerName_.c_str()), 0);
  EXPECT_EQ(ReadInstallTime(printer_, &t), 1);

  // A printer connection records the current UTC time.
  AddPrinter(u"Shared Label", u"LPT2:");
  HANDLE connection = nullptr;
  std::u16string unc = u"\\\\ORBELL-PC\\Shared Label";
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(unc.data(), &connection, &full));
  SYSTEMTIME before{}, after{};
  GetSystemTime(&before);
  ASSERT_EQ(EnsureInstallTime(connection, unc.c_str()), 1);
  GetSystemTime(&after);
  ASSERT_EQ(ReadInstallTime(connection, &t), 1);
  EXPECT_GE(t.wYear, before.wYear);
  EXPECT_LE(t.wYear, after.wYear);
  EXPECT_GE(t.wYear, 2024);
  EXPECT_GE(t.wMonth, 1);
  EXPECT_LE(t.wMonth, 12);
  ClosePrinter(connection);
}

TEST_F(MODEL_SUITE(PrintLogTest), DebugTraceWritesTheSourceLineAndTheMessage) {
  testkit::clear_debug_output();
  DebugTrace("paper length", 42, "C:\\src\\driver\\devmode.cpp", 120, "ORB", "GDI");
  DebugTrace(nullptr, 0, "devmode.cpp", 7, "ORB", "UI");
  DebugTrace("", 0, "x\\y.cpp", 8, "A", "B");
  DebugTrace(std::string(400, 'm').c_str(), -1, "z.cpp", 9, "A", "B");
  std::vector<std::string> lines = testkit::debug_output();
  ASSERT_EQ(lines.size(), 6u);
  std::regex stamp(R"(\[ORB-GDI\]devmode\.cpp\(120\):\[\d{8}-\d\d:\d\d:\d\d\]\r\n)");
  EXPECT_TRUE(std::regex_match(lines[0], stamp)) << lines[0];
  EXPECT_EQ(lines[1], "\tpaper length(42:0x2A)\r\n");
  EXPECT_TRUE(lines[2].starts_with("[ORB-UI]devmode.cpp(7):[")) << lines[2];
  EXPECT_TRUE(lines[3].starts_with("[A-B]y.cpp(8):[")) << lines[3];
  EXPECT_TRUE(lines[4].starts_with("[A-B]z.cpp(9):[")) << lines[4];
  EXPECT_EQ(lines[5], "\t" + std::string(262, 'm'));  // cut to the 264-byte buffer
}

}  // namespace
