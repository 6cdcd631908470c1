// Writes and reads through the port monitor below: pieces of at most 4096 bytes, the one stall a call
// may have, the preview hold, the read buffer of non-USB ports and the soft reset's ready poll.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>

#include <numeric>

#include "langmon/port_io.h"
#include "test_port.h"
#include "testkit/machine_test.h"

namespace {

using lmtest::Fails;
using lmtest::Moves;
using lmtest::TestPort;

using MODEL_SUITE(PortWrite) = lmtest::LmTest;
using MODEL_SUITE(PortRead) = lmtest::LmTest;

// Multiplying by 7 alone repeats every 256 bytes, and 4096 is a multiple of 256, so swapped pieces
// would go unnoticed. The i / 251 term breaks that period: byte 0 is the seed, byte 4096 the seed
// plus 16.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed = 0) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + seed + i / 251);
  return v;
}

TEST_F(MODEL_SUITE(PortWrite), SendsTenThousandBytesAsTwoFullPiecesAndTheRest) {
  TestPort port;
  auto data = Pattern(10000);
  ASSERT_TRUE(PortWrite(port.get(), data.data(), DWORD(data.size())));
  EXPECT_EQ(port.lower().writeSizes, (std::vector<DWORD>{4096, 4096, 1808}));
  EXPECT_EQ(port.lower().written, data);
}

TEST_F(MODEL_SUITE(PortWrite), SendsAgainWhatAShortWriteLeft) {
  TestPort port;
  // The first call takes 1000 of the 4096 bytes offered, the second the 4000 that are left.
  // writeSizes holds what was offered and not what was moved.
  port.lower().writeSteps = {Moves(1000), Moves(4000)};
  auto data = Pattern(5000);
  ASSERT_TRUE(PortWrite(port.get(), data.data(), DWORD(data.size())));
  EXPECT_EQ(port.lower().writeSizes, (std::vector<DWORD>{4096, 4000}));
  EXPECT_EQ(port.lower().written, data);
}

TEST_F(MODEL_SUITE(PortWrite), ForgivesOneStallPerCall) {
  // Once the scripted steps are used up, a call below takes all it is offered. A forgiven stall
  // costs one extra call: 4096, the stall, 4096 again and 1808 make 4. Progress does not renew the
  // allowance, and time-outs and writes of no bytes share it.
  struct {
    const char* what;
    std::deque<lmtest::PortStep> steps;
    bool ok;
    size_t calls;
  } cases[] = {
      {"one time-out", {Moves(4096), Fails(ERROR_TIMEOUT)}, true, 4},
      {"one write of no bytes", {Moves(4096), Moves(0)}, true, 4},
      {"two time-outs", {Fails(ERROR_TIMEOUT), Moves(4096), Fails(ERROR_TIMEOUT)}, false, 3},
      {"a time-out and a write of no bytes", {Fails(ERROR_TIMEOUT), Moves(0)}, false, 2},
      {"two writes of no bytes", {Moves(0), Moves(0)}, false, 2},
      {"another error at once", {Fails(ERROR_GEN_FAILURE)}, false, 1},
  };
  for (auto& c : cases) {
    TestPort port;
    port.lower().writeSteps = c.steps;
    auto data = Pattern(10000);
    EXPECT_EQ(PortWrite(port.get(), data.data(), DWORD(data.size())) != FALSE, c.ok) << c.what;
    EXPECT_EQ(port.lower().writeSizes.size(), c.calls) << c.what;
    // A forgiven stall must leave no error number behind, since SoftResetPrinter refuses a non-USB
    // port whose record still holds 1303.
    EXPECT_EQ(port->ErrorMessageId, c.ok ? 0u : 1303u) << c.what;
    if (c.ok) {
      EXPECT_EQ(port.lower().written, data) << c.what;
    }
  }
}

// A held write still returns TRUE, so a caller cannot take success as proof that bytes went out;
// WillPrint tells that. Outside preview mode the escape flag is ignored, while in preview mode it
// holds the job even after the user has confirmed.
TEST_F(MODEL_SUITE(PortWrite), HoldsAPreviewJobUntilTheUserConfirms) {
  struct {
    DWORD preview, confirmed, escape;
    bool sent;
  } cases[] = {{0, 0, 1, true}, {1, 0, 0, false}, {1, 1, 1, false}, {1, 1, 0, true}};
  for (const auto& c : cases) {
    TestPort port;
    port->PreviewMode = c.preview;
    port->PreviewConfirmed = c.confirmed;
    port->EscapeFlags = c.escape;
    auto data = Pattern(100);
    EXPECT_TRUE(PortWrite(port.get(), data.data(), 100));
    EXPECT_EQ(port.lower().writeSizes.size(), c.sent ? 1u : 0u) << c.preview << c.confirmed << c.escape;
    EXPECT_EQ(WillPrint(port.get()) != FALSE, c.sent);
  }
}

TEST_F(MODEL_SUITE(PortRead), UsbReadsStraightIntoTheBufferInPieces) {
  TestPort port;
  auto data = Pattern(10000, 3);
  port.lower().readable.assign(data.begin(), data.end());
  // After 4096 and 1000 bytes, 4904 are still wanted, so the next asks are 4096 and 808. The port
  // has no read buffer here and needs none.
  port.lower().readSteps = {Moves(4096), Moves(1000)};
  std::vector<uint8_t> got(10000);
  ASSERT_TRUE(PortRead(port.get(), got.data(), 10000));
  EXPECT_EQ(got, data);
  EXPECT_EQ(port.lower().readAsks, (std::vector<DWORD>{4096, 4096, 4096, 808}));
}

TEST_F(MODEL_SUITE(PortRead), FailsWith1304AfterAFailedOrASecondEmptyRead) {
  struct {
    const char* what;
    std::deque<lmtest::PortStep> steps;
    bool ok;
  } cases[] = {
      {"one empty read is forgiven", {Moves(0)}, true},
      {"two empty reads", {Moves(0), Moves(0)}, false},
      {"a failed read", {Fails(ERROR_TIMEOUT)}, false},
  };
  // USB001 reads straight into the caller's memory and TCP_1 through the read buffer; both must
  // treat empty reads alike. Unlike a write, a read that times out is not forgiven even once.
  for (const char16_t* name : {u"USB001", u"TCP_1"}) {
    for (auto& c : cases) {
      TestPort port(name);
      port.GiveReadBuffer();
      port.lower().readable = {1, 2, 3, 4};
      port.lower().readSteps = c.steps;
      BYTE got[4] = {};
      EXPECT_EQ(PortRead(port.get(), got, 4) != FALSE, c.ok) << c.what;
      EXPECT_EQ(port->ErrorMessageId, c.ok ? 0u : 1304u) << c.what;
    }
  }
}

TEST_F(MODEL_SUITE(PortRead), OtherPortsReadThroughTheBufferAcrossPieceBoundaries) {
  TestPort port(u"TCP_192.168.0.20");
  port.GiveReadBuffer();
  auto data = Pattern(6000, 9);
  port.lower().readable.assign(data.begin(), data.end());
  std::vector<uint8_t> got(6000);
  // The first read fills the whole buffer; the second needs 4 bytes more than it holds and asks for the
  // room that is left.
  ASSERT_TRUE(PortRead(port.get(), got.data(), 10));
  // 10 of the 4096 bytes are handed out and 4086 stay. The next read wants 4090, tops up with the
  // 4096 - 4086 = 10 bytes of room, and leaves 4096 - 4090 = 6.
  EXPECT_EQ(port->ReadBytes, 4086u);
  ASSERT_TRUE(PortRead(port.get(), got.data() + 10, 4090));
  EXPECT_EQ(port->ReadBytes, 6u);
  ASSERT_TRUE(PortRead(port.get(), got.data() + 4100, 6));
  EXPECT_EQ(port.lower().readAsks, (std::vector<DWORD>{4096, 10}));
  EXPECT_EQ(port->ReadBytes, 0u);
  ASSERT_TRUE(PortRead(port.get(), got.data() + 4106, 1894));
  EXPECT_EQ(got, data);
  EXPECT_EQ(port.lower().readAsks, (std::vector<DWORD>{4096, 10, 4096}));
}

TEST_F(MODEL_SUITE(PortRead), ABufferedReadLargerThanTheBufferDrainsItThenReadsStraightIn) {
  TestPort port(u"BT1");
  port.GiveReadBuffer();
  auto data = Pattern(10100, 5);
  port.lower().readable.assign(data.begin(), data.end());
  port.lower().readSteps = {Moves(100)};
  std::vector<uint8_t> got(10100);
  ASSERT_TRUE(PortRead(port.get(), got.data(), 100));  // the buffer keeps nothing over
  port.lower().readSteps = {Moves(300)};
  BYTE first[200];
  ASSERT_TRUE(PortRead(port.get(), first, 200));  // 300 read, 100 kept
  std::copy_n(first, 200, got.begin() + 100);
  ASSERT_EQ(port->ReadBytes, 100u);
  // The 100 kept bytes come first, then the other 9700 go straight to the caller as 4096, 4096 and
  // 1508. Taking the kept bytes later would put them out of order.
  ASSERT_TRUE(PortRead(port.get(), got.data() + 300, 9800));
  EXPECT_EQ(got, data);
  EXPECT_EQ(port->ReadBytes, 0u);
  EXPECT_EQ(port.lower().readAsks, (std::vector<DWORD>{4096, 4096, 4096, 4096, 1508}));
}

TEST_F(MODEL_SUITE(PortRead), ANonUsbPortWithoutItsBufferFailsWithoutCallingBelow) {
  TestPort port(u"TCP_1");
  port.lower().readable = {1, 2};
  BYTE got[2];
  EXPECT_FALSE(PortRead(port.get(), got, 2));
  EXPECT_EQ(port->ErrorMessageId, 1304u);
  EXPECT_TRUE(port.lower().readAsks.empty());
}

class MODEL_SUITE(SoftReset) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Fast enough for an 11 s wait, slow enough that a busy host does not eat a whole poll.
    winplat::SetTimeScale(5);
  }
  void TearDown() override {
    winplat::SetTimeScale(1);
    MachineTest::TearDown();
  }
};

TEST_F(MODEL_SUITE(SoftReset), EndsAfterAboutElevenPollsWhenThePortNeverReportsReady) {
  TestPort port;
  // A negative count keeps the port from ever becoming ready. The reset itself goes out once; only
  // the status poll is repeated until the time is up.
  port.lower().lptReadyAfter = -1;
  EXPECT_FALSE(SoftResetPrinter(port.get(), FALSE));
  EXPECT_EQ(port->ErrorMessageId, 1301u);
  EXPECT_EQ(port.lower().resets, 1);
  // A poll every second for a little over 10 s.
  EXPECT_GE(port.lower().lptPolls, 10);
  EXPECT_LE(port.lower().lptPolls, 12);
}

TEST_F(MODEL_SUITE(SoftReset), PadsAndWaitsForTheReadyBit) {
  TestPort port;
  // Three polls find the port busy and the fourth finds it ready. The TRUE argument asks for the
  // padding, a single write of 55 zero bytes.
  port.lower().lptReadyAfter = 3;
  EXPECT_TRUE(SoftResetPrinter(port.get(), TRUE));
  EXPECT_EQ(port.lower().lptPolls, 4);
  EXPECT_EQ(port.lower().writeSizes, std::vector<DWORD>{55});
  EXPECT_EQ(port.lower().written, std::vector<uint8_t>(55, 0));
  EXPECT_EQ(port.lower().controls.front(), DWORD(IOCTL_USBPRINT_SOFT_RESET));
  EXPECT_EQ(port.lower().controls.back(), DWORD(IOCTL_USBPRINT_GET_LPT_STATUS));
  EXPECT_EQ(port.lower().lastIn, (std::vector<uint8_t>{0, 0, 0}));
  EXPECT_EQ(port.lower().lastOutSize, 1u);
}

// With an escape flag of 1 the call succeeds although nothing is sent, while a non-USB port after
// a failed write and a lower monitor without the needed entry both report failure.
TEST_F(MODEL_SUITE(SoftReset), LeavesThePortAloneWhereItCannotHelp) {
  TestPort preview;
  preview->EscapeFlags = 1;
  EXPECT_TRUE(SoftResetPrinter(preview.get(), TRUE));
  EXPECT_TRUE(preview.lower().controls.empty());

  TestPort gone(u"TCP_1");
  gone->ErrorMessageId = 1303;
  EXPECT_FALSE(SoftResetPrinter(gone.get(), FALSE));
  EXPECT_TRUE(gone.lower().controls.empty());

  TestPort usb;  // a USB port is reset even after a failed write
  usb->ErrorMessageId = 1303;
  EXPECT_TRUE(SoftResetPrinter(usb.get(), FALSE));

  TestPort none;
  none->LowerMonitor.pfnGetPrinterDataFromPort = nullptr;
  EXPECT_FALSE(SoftResetPrinter(none.get(), FALSE));
}

TEST_F(MODEL_SUITE(PortWrite), TimeLimitsAndRefusalsKeepTheirContract) {
  DWORD start = GetTickCount();
  EXPECT_FALSE(TimeoutElapsed(start, 60000));
  // Moving the clock saves a real wait of a minute; 60001 is one past the limit. A limit of 0
  // stays unexpired even then.
  winplat::AdvanceClock(60001);
  EXPECT_TRUE(TimeoutElapsed(start, 60000));
  EXPECT_FALSE(TimeoutElapsed(start, 0));  // no limit
  SetLastError(0);
  EXPECT_FALSE(RejectCall());
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

}  // namespace
