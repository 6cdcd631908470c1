#include "test_devmode.h"

#include <cstring>

#include "driver/common/devmode.h"
#include "driver/common/print_log.h"
#include "testkit/spool.h"

namespace drvtest {

int32_t FieldAt(const void* record, size_t offset, size_t width) {
  const auto* p = static_cast<const uint8_t*>(record) + offset;
  uint32_t v = 0;
  for (size_t i = 0; i < width; ++i) v |= static_cast<uint32_t>(p[i]) << (8 * i);
  if (width == 2) return static_cast<int16_t>(v);
  return static_cast<int32_t>(v);
}

void SetFieldAt(void* record, size_t offset, size_t width, int32_t value) {
  auto* p = static_cast<uint8_t*>(record) + offset;
  for (size_t i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::unique_ptr<DEVMODE_BUFFER> Defaults(LPCWSTR printerName) {
  auto b = std::make_unique<DEVMODE_BUFFER>();
  BuildDefaultDevMode(b.get(), nullptr, printerName);
  return b;
}

std::vector<uint8_t> BytesOf(const DEVMODE_BUFFER& b) {
  const auto* p = reinterpret_cast<const uint8_t*>(&b.dm);
  return {p, p + sizeof(b.dm)};
}

void PrinterTest::SetUp() {
  MachineTest::SetUp();
  printer_ = AddPrinter(printerName_, u"LPT1:");
}

void PrinterTest::TearDown() {
  for (HANDLE h : opened_) ClosePrinter(h);
  MachineTest::TearDown();
}

HANDLE PrinterTest::AddPrinter(const std::u16string& name, const std::u16string& port) {
  testkit::create_test_printer(name, kDriver, port);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &full)) << GetLastError();
  if (h) opened_.push_back(h);
  return h;
}

void PrinterTest::StoreDevMode(HANDLE printer, const void* dm) {
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<uint8_t> info(needed);
  ASSERT_TRUE(GetPrinterW(printer, 2, info.data(), needed, &needed)) << GetLastError();
  auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
  pi->pDevMode = static_cast<DEVMODEW*>(const_cast<void*>(dm));
  pi->pSecurityDescriptor = nullptr;
  ASSERT_TRUE(SetPrinterW(printer, 2, info.data(), 0)) << GetLastError();
}

void PrinterTest::SetPrinterDword(HANDLE printer, const std::u16string& name, DWORD value, DWORD type) {
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), type, reinterpret_cast<LPBYTE>(&value),
                            sizeof(value)),
            ERROR_SUCCESS);
}

void PrinterTest::SetPrinterBinary(HANDLE printer, const std::u16string& name, const std::vector<uint8_t>& bytes) {
  ASSERT_EQ(SetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), REG_BINARY,
                            const_cast<LPBYTE>(bytes.data()), static_cast<DWORD>(bytes.size())),
            ERROR_SUCCESS);
}

std::vector<uint8_t> PrinterTest::PrinterData(HANDLE printer, const std::u16string& name, DWORD* type, bool* found) {
  DWORD needed = 0, t = 0;
  DWORD rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &t, nullptr, 0, &needed);
  std::vector<uint8_t> bytes(needed);
  if (rc == ERROR_MORE_DATA || rc == ERROR_SUCCESS)
    rc = GetPrinterDataW(printer, const_cast<LPWSTR>(name.c_str()), &t, bytes.data(), needed, &needed);
  if (found) *found = rc == ERROR_SUCCESS;
  if (type) *type = t;
  return rc == ERROR_SUCCESS ? bytes : std::vector<uint8_t>{};
}

void PrinterTest::CreatePrintLogKey() {
  WCHAR path[kPrintLogPathChars];
  GetPrintLogKeyPath(path);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

void PrinterTest::SetPrintLogValue(const std::u16string& name, DWORD value, DWORD type) {
  WCHAR path[kPrintLogPathChars];
  GetPrintLogKeyPath(path);
  ASSERT_EQ(RegSetKeyValueW(HKEY_LOCAL_MACHINE, path, name.c_str(), type, &value, sizeof(value)), ERROR_SUCCESS);
}

}  // namespace drvtest
