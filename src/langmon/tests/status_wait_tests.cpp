// Waits for the printer's phases: reached, timed out, bounded where the caller gives no time-out,
// stopped by an error or by the condition that ended the last run; and the simulated printer's own
// status blocks read, classified and named as the monitor does it.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>

#include "driver/common/model.h"
#include "langmon/message_mapping.h"
#include "langmon/status_protocol.h"
#include "test_port.h"

namespace {

using lmtest::TestPort;
namespace st = status;

// Phases are awaited in the order listed, up to the end mark; phase 0 is the ready phase.
constexpr UINT16 kReady[] = {0, kPhaseListEnd};
constexpr UINT16 kFeedThenReady[] = {1, 0, kPhaseListEnd};

class MODEL_SUITE(StatusWait) : public lmtest::LmTest {
 protected:
  void SetUp() override {
    LmTest::SetUp();
    // The clock runs 200 times as fast, so a wait of ten minutes takes about three real seconds.
    // Times read with GetTickCount in these tests are on the scaled clock.
    winplat::SetTimeScale(200);
  }
  void TearDown() override {
    // The scale outlives the test, so it is put back before other tests measure time.
    winplat::SetTimeScale(1);
    LmTest::TearDown();
  }
};

TEST_F(MODEL_SUITE(StatusWait), ReachesAReadyPrinterAtTheFirstRead) {
  TestPort port;
  // The block sets no phase, which reads as phase 0, so the very first read satisfies the wait.
  port.SetPrinterBlock({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  EXPECT_TRUE(WaitPrinterStatus(port.get(), kReady, 120000, FALSE));
  EXPECT_EQ(port.lower().statusReads, 1);
}

TEST_F(MODEL_SUITE(StatusWait), TimesOutWith1305WhileThePrinterStaysBusy) {
  TestPort port;
  // Phase 2 is not in the list and the block does not change, so only the time-out can end this
  // wait.
  port.SetPrinterBlock({{st::kPhase, 2}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  DWORD start = GetTickCount();
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kReady, 3000, FALSE));
  EXPECT_EQ(port->ErrorMessageId, 1305u);
  // A read every 500 ms until a little over 3 s have passed.
  EXPECT_GT(GetTickCount() - start, 3000u);
  // Seven or eight reads fit into the time, at 0, 500, 1000 ms and so on. The lower limit is loose
  // because 500 ms are 2.5 ms of real time here, and a late wake-up can swallow several polls.
  EXPECT_GE(port.lower().statusReads, 2);
  EXPECT_LE(port.lower().statusReads, 8);
}

TEST_F(MODEL_SUITE(StatusWait), APassingPhaseLeftUnseenDoesNotHoldTheWaitForEver) {
  TestPort port;
  // The printer is at phase 0 from the start, so the feed phase, 1, is never seen.
  port.SetPrinterBlock({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  DWORD start = GetTickCount();
  BOOL result = WaitPrinterStatus(port.get(), kFeedThenReady, 0, TRUE);
  if (kModelA) {
    // No time-out of the caller's: the feed phase is given up after its bound of 10 s and the ready
    // phase counts.
    EXPECT_TRUE(result);
    // More than 10 s shows that the feed phase was waited for; less than 60 s shows that the ready
    // phase then counted without a long wait of its own.
    EXPECT_GT(GetTickCount() - start, 10000u);
    EXPECT_LT(GetTickCount() - start, 60000u);
  } else {
    // Model B applies its time-out of 0 as one: the wait ends after the first poll.
    EXPECT_FALSE(result);
    EXPECT_EQ(port->ErrorMessageId, 1305u);
    EXPECT_LT(GetTickCount() - start, 10000u);
  }
}

#ifdef ORBELL_MODEL_A
TEST_F(MODEL_SUITE(StatusWait), AWaitedPhaseOfItsOwnHasABoundToo) {
  // Phase 17 is the last in its list, so missing it fails the wait. In the feed-then-ready list
  // the missed phase had a successor to move on to.
  constexpr UINT16 kFeedOnly[] = {17, kPhaseListEnd};
  TestPort port;
  port.SetPrinterBlock({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kFeedOnly, 0, FALSE));
  EXPECT_EQ(port->ErrorMessageId, 1305u);
}

TEST_F(MODEL_SUITE(StatusWait), APrinterThatNeverComesBackToReadyEndsTheWaitAfterTenMinutes) {
  TestPort port;
  port.SetPrinterBlock({{st::kPhase, 2}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  DWORD start = GetTickCount();
  // With a time-out of 0 the ready phase still has a bound, 600000 ms, after which the wait fails
  // with the same 1305 as a caller's own time-out.
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kReady, 0, FALSE));
  EXPECT_EQ(port->ErrorMessageId, 1305u);
  EXPECT_GT(GetTickCount() - start, 600000u);
}
#endif

TEST_F(MODEL_SUITE(StatusWait), StopsAtAnErrorOrNotesItAndGoesOn) {
  TestPort port;
  // Both halves use the same block, at the ready phase with error 66, and differ in the last
  // argument alone: TRUE ends the wait at the error, FALSE records it and lets the phase decide.
  port.SetPrinterBlock({{st::kError, 66}, {st::kSecondFlags, 0x40}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kReady, 120000, TRUE));
  EXPECT_EQ(port->LastError, 66);
  EXPECT_EQ(port->LoggedError, 66u);
  EXPECT_EQ(port.lower().statusReads, 1);

  TestPort going;
  going.SetPrinterBlock({{st::kError, 66}, {st::kSecondFlags, 0x40}, {st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  EXPECT_TRUE(WaitPrinterStatus(going.get(), kReady, 120000, FALSE));
  EXPECT_EQ(going->LastError, 66);
}

TEST_F(MODEL_SUITE(StatusWait), TheLastPhaseTakesTheConditionThatEndedTheRun) {
  TestPort port;
  // The live error is left unset and the latched pair holds the condition. Once the list's last
  // phase is reached, that pair takes the place of the live error and state flags, so a printer
  // that looks ready still fails the wait.
  port.SetPrinterBlock(
      {{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}, {st::kLatchedError, 69}, {st::kLatchedFlags, 0x80}});
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kReady, 120000, TRUE));
  EXPECT_EQ(port->LastError, 33);
  EXPECT_EQ(port->Status[st::kError], 33);
  // The raw block keeps the printer's own 69 and 0x80, while Status and LastError hold the
  // classified code 33.
  EXPECT_EQ(port->StatusRaw[st::kError], 69);
  EXPECT_EQ(port->StatusRaw[st::kStateFlags], 0x80);

  TestPort clean;  // a run that ended well
  clean.SetPrinterBlock({{st::kWidthCode, 5}, {st::kTapeTypeRead, 1}});
  EXPECT_TRUE(WaitPrinterStatus(clean.get(), kReady, 120000, TRUE));
  EXPECT_EQ(clean->LastError, 0);
}

TEST_F(MODEL_SUITE(StatusWait), AFailedReadMissesThePhase) {
  TestPort port;
  port.lower().failStatus = true;
  EXPECT_FALSE(WaitPrinterStatus(port.get(), kReady, 120000, FALSE));
  EXPECT_EQ(port->ErrorMessageId, kModelA ? 1306u : 1307u);
  // One read despite the 120 s allowed: a failed read is not tried again, and its message differs
  // from the 1305 of a time-out.
  EXPECT_EQ(port.lower().statusReads, 1);
}

// One condition of the simulated printer, with the code and message expected of each model. A
// message is compared only where the code is not 0.
struct SimCase {
  const char* condition;
  BYTE codeA, codeB;  // 0: the wait reaches the ready phase
  DWORD messageA, messageB;
};

class MODEL_SUITE(SimulatedPrinterStatus) : public lmtest::LmParamTest<SimCase> {};

LM_TEST_P(MODEL_SUITE(SimulatedPrinterStatus), IsReadClassifiedAndNamed) {
  const SimCase& c = GetParam();
  // Declared before the port, so that it outlives the port it is attached to.
  sim::SimPrinter printer(kModelA ? sim::Model::kA : sim::Model::kB);
  // Act is tried only if Raise does not know the condition, so a misspelt row fails here instead
  // of passing as a printer at rest.
  ASSERT_TRUE(printer.Raise(c.condition) || printer.Act(c.condition)) << c.condition;
  TestPort port;
  port.lower().Attach(&printer);
  BYTE code = kModelA ? c.codeA : c.codeB;
  EXPECT_EQ(WaitPrinterStatus(port.get(), kReady, 2000, TRUE) != FALSE, code == 0) << c.condition;
  EXPECT_EQ(port->LastError, code) << c.condition;
  if (code) {
    // The message is looked up with the status the wait left in the port, so the wait has to come
    // first.
    EXPECT_EQ(PrinterErrorToMessageId(port.get(), code), kModelA ? c.messageA : c.messageB) << c.condition;
  }
}

// The models can agree on a code and still name it differently, as with the cutter fault: code 1
// is message 4010 in model A and 4011 in model B.
const SimCase kSimCases[] = {
    {"cover open", 33, 33, 4017, 4017},
    {"tape end", 66, 66, 4023, 4023},
    {"label not found", 67, 67, 4025, 4025},
    {"cutter fault", 1, 1, 4010, 4011},
    {"overheated", 21, 21, 4014, 4014},
    {"motor fault", 48, 48, 4015, 4016},
    {"low voltage", 34, 34, 4018, 4018},
    {"switched off", 35, 35, 4020, 4020},
    {"stopped at the printer", 32, 32, 4019, 4019},
    {"tape left at the outlet", 36, 36, 4031, 4031},
    {"low temperature", 85, 85, 4209, 4050},
    // Outside a run the label warnings are hidden in model A.
    {"label jam", 0, 86, 0, 4050},
    {"label cut mid-way", 0, 96, 0, 4050},
    {"unload tape", 6, 6, 4013, 4013},
};
LM_INSTANTIATE(Conditions, MODEL_SUITE(SimulatedPrinterStatus), ::testing::ValuesIn(kSimCases));

TEST_F(MODEL_SUITE(StatusWait), ASimulatedPrinterAtRestGivesItsTapeAndCounter) {
  sim::SimPrinter printer(kModelA ? sim::Model::kA : sim::Model::kB);
  printer.LoadTape(3);
  TestPort port;
  port.lower().Attach(&printer);
  // A single read without a wait fills in the media code and the counter as well as the status
  // block.
  ASSERT_TRUE(ReadPrinterStatus(port.get()));
  EXPECT_EQ(port->LoadedMedia, 261);
  EXPECT_EQ(port->Status[st::kError], 0);
  EXPECT_EQ(port->PrinterCounter, 0);
}

}  // namespace
