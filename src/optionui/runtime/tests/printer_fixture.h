// A machine with one label printer, and the changes another process makes to the machine's printers.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <optional>
#include <string>
#include <vector>

#include "testkit/machine_test.h"

namespace pmtest {

inline constexpr char16_t kPrinter[] = u"Label Printer";
inline constexpr char16_t kDriver[] = u"Orbell Test Driver";
inline constexpr char16_t kKey[] = u"OrbellOptionUI";
constexpr DWORD kChangeWaitMs = 10000;  // bound for a change another process makes

class PrinterTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs the child "printer_change" with its operation; true when it worked. Operations:
//   add NAME DRIVER | delete NAME | rename NAME NEW | spool NAME COUNT | deletejob NAME ID | pause NAME
bool ChangeInOtherProcess(const std::vector<std::string>& args);

// Adds a printer in this process (the driver installed when missing).
bool AddPrinter(std::u16string_view name, std::u16string_view driver);

// "PrinterID" under the key of the printer's data, with its type; nullopt when it cannot be read.
struct StoredValue {
  DWORD type = 0;
  std::vector<BYTE> bytes;
};
std::optional<StoredValue> ReadPrinterData(std::u16string_view printer, LPCWSTR key, LPCWSTR value);
bool WritePrinterData(std::u16string_view printer, LPCWSTR key, LPCWSTR value, DWORD type,
                      const std::vector<BYTE>& bytes);

}  // namespace pmtest
