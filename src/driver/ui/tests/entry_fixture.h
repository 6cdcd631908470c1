// A machine with one printer of the driver for the entry points, opened with full access, and DEVMODEs
// as a caller would hand them in.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <memory>
#include <string>
#include <vector>

#include "driver/common/model.h"
#include "driver/common/private_devmode.h"
#include "driver/common/tests/model_suite.h"
#include "testkit/machine_test.h"

namespace uitest {

// The DEVMODE's size in bytes and its DEVMODE_BUFFER's: the numbers the entry points answer.
inline constexpr LONG kDevModeSize = kModelA ? 2692 : 2676;
inline constexpr LONG kBufferSize = kModelA ? 2696 : 2680;
// The threshold of fresh defaults, and a mark that tells a caller's DEVMODE from them.
inline constexpr INT32 kDefaultThreshold = 128;
inline constexpr INT32 kMarkedThreshold = 7;
// Filled into output blocks to see which bytes an entry wrote.
inline constexpr BYTE kUntouched = 0xAB;

class EntryTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The driver's defaults for the test printer with kMarkedThreshold, as an application keeps them.
  std::unique_ptr<DEVMODE_BUFFER> MarkedDevMode() const;
  // A DEVMODE_BUFFER's worth of kUntouched bytes.
  static std::unique_ptr<DEVMODE_BUFFER> UntouchedBuffer();
  // Whether the printer holds the printer-data value.
  bool HasPrinterData(const char16_t* name) const;
  // Another printer of the driver on `port`, opened with full access.
  HANDLE AddPrinter(const std::u16string& name, const std::u16string& port);
  // The printer opened again with only the right to print.
  HANDLE OpenForUse();

  std::u16string name_ = u"Label Printer";
  HANDLE printer_ = nullptr;

 private:
  std::vector<HANDLE> opened_;
};

}  // namespace uitest
