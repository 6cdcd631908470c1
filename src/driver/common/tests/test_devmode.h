// Helpers of the driver common tests: DEVMODE bytes read at the documented offsets, and a machine
// with a printer of the driver.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <winspool.h>

#include "driver/common/private_devmode.h"
#include "testkit/machine_test.h"

namespace drvtest {

// A little-endian signed field of `width` bytes at `offset` (a 1-byte field reads unsigned).
int32_t FieldAt(const void* record, size_t offset, size_t width);
void SetFieldAt(void* record, size_t offset, size_t width, int32_t value);

// Fresh defaults with the signature, built without a printer.
std::unique_ptr<DEVMODE_BUFFER> Defaults(LPCWSTR printerName = u"Label Printer");

// The bytes of a DEVMODE as a caller would pass them.
std::vector<uint8_t> BytesOf(const DEVMODE_BUFFER& b);

// A machine with a local printer of the driver's name on `port`, opened with full access.
class PrinterTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Adds a printer (on `port`) and opens it with full access.
  HANDLE AddPrinter(const std::u16string& name, const std::u16string& port);
  // Stores `dm` as the printer's DEVMODE (SetPrinterW level 2).
  void StoreDevMode(HANDLE printer, const void* dm);
  void SetPrinterDword(HANDLE printer, const std::u16string& name, DWORD value, DWORD type = REG_DWORD);
  void SetPrinterBinary(HANDLE printer, const std::u16string& name, const std::vector<uint8_t>& bytes);
  // The printer-data value as bytes; nullopt-like: `found` false when missing.
  std::vector<uint8_t> PrinterData(HANDLE printer, const std::u16string& name, DWORD* type, bool* found);
  // The print-log key, created as the installer would.
  void CreatePrintLogKey();
  void SetPrintLogValue(const std::u16string& name, DWORD value, DWORD type = REG_DWORD);

  static constexpr const char16_t* kDriver = u"ORBELL Test Driver";
  std::u16string printerName_ = u"Label Printer";
  HANDLE printer_ = nullptr;

 private:
  std::vector<HANDLE> opened_;
};

}  // namespace drvtest
