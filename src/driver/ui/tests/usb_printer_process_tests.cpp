// The serial list of the printers a simulated printer in another process plugs in over USB.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "device_tree_fixture.h"
#include "driver/ui/usb_serials.h"
#include "printer_process.h"

namespace {

class MODEL_SUITE(UsbPrinterProcess) : public uitest::DeviceTreeTest {};

TEST_F(MODEL_SUITE(UsbPrinterProcess), APluggedPrinterOfTheModelIsListedUntilItEnds) {
  const char* own = kModelA ? "A" : "B";
  const char* other = kModelA ? "B" : "A";
  sim_test::PrinterProcess ours, theirs;
  std::string error;
  // Printers of both models run at once, so the list has to pick out the one of this model.
  ASSERT_TRUE(ours.Start({"--model", own, "--device", "USB001", "--serial", "R2D7Q"}, &error)) << error;
  ASSERT_TRUE(theirs.Start({"--model", other, "--device", "USB002", "--serial", "ZZ9"}, &error)) << error;
  WCHAR list[32];
  DWORD size = 0;
  ASSERT_EQ(ListUsbPrinterSerials(list, 32, &size), 0);
  // The 7 characters are the five of the serial, its 0 and the final 0; the explicit length keeps
  // both zeros in the comparison.
  EXPECT_EQ(std::u16string(list, size), std::u16string(u"R2D7Q\0\0", 7));
  EXPECT_EQ(ours.Stop(), 0);
  ASSERT_EQ(ListUsbPrinterSerials(list, 32, &size), 0);
  // Only the final 0 remains, although the other printer still runs.
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(theirs.Stop(), 0);
}

}  // namespace
