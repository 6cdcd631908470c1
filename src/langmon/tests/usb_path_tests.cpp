// The port I/O and status code over the platform's USB port monitor, with a simulated printer serving
// the port's device channel as a process of its own.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>

#include <string>

#include "driver/common/model.h"
#include "langmon/message_mapping.h"
#include "langmon/port_io.h"
#include "langmon/status_protocol.h"
#include "monitor_host.h"
#include "printer_process.h"
#include "test_port.h"

namespace {

using lmtest::TestPort;
namespace st = status;

constexpr UINT16 kReady[] = {0, kPhaseListEnd};

class MODEL_SUITE(UsbPath) : public lmtest::LmTest {
 protected:
  void SetUp() override {
    LmTest::SetUp();
    winplat::SetTimeScale(10);
    std::string error;
    ASSERT_TRUE(host_.Load(USB_MONITOR_DLL, u"USB Monitor", &error)) << error;
    // The port reports ready only on the third poll after a reset.
    ASSERT_TRUE(printer_.Start({"--model", kModelA ? "A" : "B", "--device", "USB001", "--reset-polls", "2"}, &error))
        << error;
    ASSERT_TRUE(host_.fn().pfnOpenPort(host_.monitor(), const_cast<LPWSTR>(u"USB001"), &lower_)) << GetLastError();
    port_->LowerMonitor = host_.fn();
    port_->LowerPort = lower_;
  }
  void TearDown() override {
    if (lower_) host_.fn().pfnClosePort(lower_);
    printer_.Stop();
    winplat::SetTimeScale(1);
    LmTest::TearDown();
  }

  ports_test::MonitorHost host_;
  sim_test::PrinterProcess printer_;
  HANDLE lower_ = nullptr;
  TestPort port_{u"USB001"};
};

TEST_F(MODEL_SUITE(UsbPath), ResetsReadsAndWaitsForAReadyPrinter) {
  ASSERT_TRUE(SoftResetPrinter(port_.get(), FALSE)) << port_->ErrorMessageId;
  EXPECT_EQ(port_->LptStatus & 0x10, 0x10);
  ASSERT_TRUE(ReadPrinterStatus(port_.get())) << port_->ErrorMessageId;
  EXPECT_EQ(port_->Status[st::kError], 0);
  EXPECT_EQ(port_->LoadedMedia, 263);  // 24 mm tape
  EXPECT_TRUE(WaitPrinterStatus(port_.get(), kReady, 120000, TRUE));
  EXPECT_EQ(port_->LastError, 0);
}

TEST_F(MODEL_SUITE(UsbPath), AnOpenCoverStopsTheWaitWithItsMessage) {
  printer_.Command("cover open");
  // The printer takes its commands as it goes: read until the cover shows.
  for (int i = 0; i < 200 && port_->StatusRaw[st::kError] == 0; ++i) {
    ASSERT_TRUE(ReadPrinterStatus(port_.get()));
    if (port_->StatusRaw[st::kError] == 0) Sleep(100);
  }
  EXPECT_FALSE(WaitPrinterStatus(port_.get(), kReady, 5000, TRUE));
  EXPECT_EQ(port_->LastError, 33);
  EXPECT_EQ(PrinterErrorToMessageId(port_.get(), port_->LastError), 4017u);
}

}  // namespace
