// The printer side of a job: the status check of every step, the printed-label count, the exclusive
// session, which failures can be resumed, and the settings in effect.
#include <gtest/gtest.h>
#include <winplat/clock_control.h>

#include <functional>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "langmon/port_guard.h"
#include "langmon/send_loop.h"
#include "test_port.h"

namespace {

using lmtest::Block;
using lmtest::TestPort;
namespace st = status;

using MODEL_SUITE(SendLoop) = lmtest::LmTest;

// A job whose messages are only logged, so that no box waits for an answer.
void Silent(TestPort& port) {
  port->EscapeFlags = kEscapeErrorLog;
  port->ErrorLogBlock.showMessages = 0;
}

// Runs the check on one status block per row and compares its answer with what it leaves in the
// port. A printer error ends up in LastError and the cleaning tape in ErrorMessageId, while a busy
// phase stops the step and leaves both at 0. The cover row shows that the code is classified
// first: byte 2 holds 69, but the 0x80 in byte 5 turns it into 33.
TEST_F(MODEL_SUITE(SendLoop), TheStatusCheckStopsOnErrorsAndBusyPhases) {
  struct {
    const char* what;
    std::vector<uint8_t> block;
    // Phase 16 is the case that depends on sending: it holds a job back before its data goes out
    // and lets it pass once data is flowing. Phases 17 and 18 stop a job even while it is sending.
    bool sending, ready;
    BYTE lastError;
    DWORD message;
  } rows[] = {
      {"idle", Block({{3, 5}, {23, 1}}), false, true, 0, 0},
      {"busy (16) before sending", Block({{1, 16}, {3, 5}, {23, 1}}), false, false, 0, 0},
      {"busy (16) while sending", Block({{1, 16}, {3, 5}, {23, 1}}), true, true, 0, 0},
      {"feeding (17) while sending", Block({{1, 17}, {3, 5}, {23, 1}}), true, false, 0, 0},
      {"busy (18)", Block({{1, 18}, {3, 5}, {23, 1}}), true, false, 0, 0},
      {"firmware update (19)", Block({{1, 19}, {3, 5}, {23, 1}}), false, false, 0, 0},
      {"cover open", Block({{2, 69}, {3, 5}, {5, 0x80}, {23, 1}}), false, false, 33, 0},
      {"no cartridge", Block({{3, 0}, {23, 1}}), false, false, 6, 0},
      {"cleaning tape", Block({{3, 5}, {4, 0x90}, {23, 1}}), false, false, 0, 7004},
  };
  for (const auto& r : rows) {
    // A new port for each row, since LastError and ErrorMessageId would otherwise carry over from
    // the row before.
    TestPort port;
    Silent(port);
    port.lower().status = r.block;
    EXPECT_EQ(CheckPrinterReady(port.get(), r.sending), r.ready) << r.what;
    EXPECT_EQ(port->LastError, r.lastError) << r.what;
    EXPECT_EQ(port->ErrorMessageId, r.message) << r.what;
  }
  // A job held for the user's preview does not ask the printer while sending.
  TestPort held;
  held->PreviewMode = 1;
  // Phase 18 would fail the check, as in the table above, so a true answer together with zero
  // reads shows that preview mode returns before the status is asked for.
  held.lower().status = Block({{1, 18}});
  EXPECT_TRUE(CheckPrinterReady(held.get(), true));
  EXPECT_EQ(held.lower().statusReads, 0);
}

// Walks one port through a job of 5 x 2 = 10 labels. The steps build on each other, so their order
// matters: the baseline is taken first, then the count rises, then out-of-range values are
// refused, and last the resent job adds to its base.
TEST_F(MODEL_SUITE(SendLoop), ThePrintedCountFollowsThePrintersCounter) {
  TestPort port;
  port->PrintingDialog = 1;
  port->LabelsPerCopy = 5;
  port->Copies = 2;
  // 0xFFFF means that no baseline has been taken. The first poll in phase 2 replaces it with 0,
  // not with the reported 3, and saves the PrintedCount of 4 as CounterBase.
  port->LastCounter = 0xFFFF;
  port->PrintedCount = 4;
  port.SetStatus({{st::kPhase, 0}});
  StatusPollAt(port.get(), 3);
  EXPECT_EQ(port->LastCounter, 0xFFFFu);  // not printing yet
  port.SetStatus({{st::kPhase, 2}});
  StatusPollAt(port.get(), 3);
  EXPECT_EQ(port->LastCounter, 0u);
  EXPECT_EQ(port->CounterBase, 4u);
  // With the baseline at 0, a counter of 3 is a step forward within the 10 labels and becomes the
  // count itself, replacing the 4 from before.
  StatusPollAt(port.get(), 3);
  EXPECT_EQ(port->PrintedCount, 3u);
  StatusPollAt(port.get(), 2);  // the counter never goes back
  EXPECT_EQ(port->PrintedCount, 3u);
  StatusPollAt(port.get(), 11);  // more than the job has
  EXPECT_EQ(port->PrintedCount, 3u);
  // When resending, the count is CounterBase plus the counter, here 4 + 5 = 9. The 5 is accepted
  // because the refused 11 was not kept as the last counter; otherwise 5 would look like a step
  // back.
  port->Resending = 1;
  StatusPollAt(port.get(), 5);
  EXPECT_EQ(port->PrintedCount, 9u);
  EXPECT_EQ(port->LastCounter, 5u);
  // Without the printing dialog the poll leaves the counters alone, so 6 does not replace 5.
  port->PrintingDialog = 0;
  StatusPollAt(port.get(), 6);
  EXPECT_EQ(port->LastCounter, 5u);
}

// LockPrinter's return value and the lock are separate answers. It returns true when the printer
// is busy or refuses, with IsLocked false and a message telling why, and returns false when the
// request itself fails, with no message set. A caller that needs the session therefore has to ask
// IsLocked.
TEST_F(MODEL_SUITE(SendLoop), TheExclusiveSessionIsTakenOnlyFromAnIdlePrinter) {
  struct {
    const char* what;
    BYTE phase;
    DWORD allowUpdate;
    // The printer's answers to command 2, which takes the session, and command 4, which asks about
    // it. A takeStatus of 0 grants the session. With 1 the query follows, and its answer chooses
    // the message: 0 gives 1311 and 2 gives 1312.
    uint8_t takeStatus, queryStatus;
    bool failRequest;
    bool result, locked;
    DWORD message;
    // The session commands expected, in order. The list is empty for a busy phase, because the
    // phase is checked before anything is requested; AllowUpdateMode lets phase 19 through to the
    // request.
    std::vector<uint8_t> sent;
  } rows[] = {
      {"idle, granted", 0, 0, 0, 0, false, true, true, 0, {2}},
      {"printing", 2, 0, 0, 0, false, true, false, 1313, {}},
      {"firmware update", 19, 0, 0, 0, false, true, false, 1313, {}},
      {"firmware update accepted", 19, 1, 0, 0, false, true, true, 0, {2}},
      {"refused", 0, 0, 1, 0, false, true, false, 1311, {2, 4}},
      {"held elsewhere", 0, 0, 1, 2, false, true, false, 1312, {2, 4}},
      {"the request fails", 0, 0, 0, 0, true, false, false, 0, {2}},
  };
  for (const auto& r : rows) {
    TestPort port;
    port.SetStatus({{st::kPhase, r.phase}});
    port->AllowUpdateMode = r.allowUpdate;
    port.lower().sessionStatus[2] = r.takeStatus;
    port.lower().sessionStatus[4] = r.queryStatus;
    port.lower().failSession = r.failRequest;
    EXPECT_EQ(LockPrinter(port.get()), r.result) << r.what;
    EXPECT_EQ(IsLocked(port.get()), r.locked) << r.what;
    EXPECT_EQ(port->ErrorMessageId, r.message) << r.what;
    EXPECT_EQ(port.lower().sessionCommands, r.sent) << r.what;
  }
}

// UnlockPrinter waits for the printer to become idle and then sends command 3. A printer that
// stays in phase 2 is read 601 times and is sent the command all the same. If the status cannot be
// read, the wait ends after one read, nothing is sent and the result is false, yet the port still
// stops counting as locked.
TEST_F(MODEL_SUITE(SendLoop), TheSessionIsGivenBackOnceThePrinterIsIdle) {
  // The clock is scaled for the row that polls 601 times, which would otherwise wait in real time
  // between reads.
  winplat::SetTimeScale(1000);
  struct {
    const char* what;
    DWORD locked;
    std::vector<uint8_t> block;
    bool failRead;
    bool result;
    int reads;
    std::vector<uint8_t> sent;
  } rows[] = {
      {"not held", 0, Block({}), false, true, 0, {}},
      {"idle", 1, Block({{3, 5}, {23, 1}}), false, true, 1, {3}},
      {"idle after the session", 1, Block({{1, 5}, {3, 5}, {23, 1}}), false, true, 1, {3}},
      {"printing until the polls run out", 1, Block({{1, 2}, {3, 5}, {23, 1}}), false, true, 601, {3}},
      {"the status cannot be read", 1, Block({}), true, false, 1, {}},
  };
  for (const auto& r : rows) {
    TestPort port;
    port->Locked = r.locked;
    port.lower().status = r.block;
    port.lower().failStatus = r.failRead;
    EXPECT_EQ(UnlockPrinter(port.get()), r.result) << r.what;
    EXPECT_FALSE(IsLocked(port.get())) << r.what;
    EXPECT_EQ(port.lower().statusReads, r.reads) << r.what;
    EXPECT_EQ(port.lower().sessionCommands, r.sent) << r.what;
  }
  // The loop uses EXPECT checks alone, so a failed row still reaches this reset.
  winplat::SetTimeScale(1);
}

// Each row is asked three times on the same port: as it stands, after a cancel by the user, and
// with no label counted. The last two must refuse whatever the failure was, so the table's answer
// holds just for a job that was not cancelled and has seen a label.
TEST_F(MODEL_SUITE(SendLoop), OnlyClearableFailuresCanBeResumed) {
  // The models report these two failures under different ids, so the rows take the id of the model
  // being built.
  DWORD notConnected = kModelA ? 1100 : 1101, statusRead = kModelA ? 1306 : 1307;
  struct {
    const char* what;
    // The connection kind is read from the name and decides for the same message: a lost
    // connection or failed status read cannot be resumed on USB001 but can on a TCP_ port.
    const char16_t* portName;
    // The phase matters in the row with error 35: after phase 34 model A refuses to resume, while
    // model B accepts as it does with phase 0.
    BYTE lastError, lastPhase;
    DWORD message;
    bool a, b;
  } rows[] = {
      {"in use elsewhere", u"USB001", 0, 0, 1312, true, true},
      {"printing when resending", u"USB001", 0, 0, 4109, true, true},
      {"busy phase", u"USB001", 0, 0, 4102, true, true},
      {"not connected, USB", u"USB001", 0, 0, notConnected, false, false},
      {"not connected, network", u"TCP_10.0.0.9", 0, 0, notConnected, true, true},
      {"write failed, Bluetooth", u"BT_Labels", 0, 0, 1303, true, true},
      {"status read failed, USB", u"USB001", 0, 0, statusRead, false, false},
      {"status read failed, network", u"TCP_10.0.0.9", 0, 0, statusRead, true, true},
      {"cleaning tape", u"USB001", 0, 0, 7004, false, false},
      {"no cartridge", u"USB001", 6, 0, 4013, true, true},
      {"cover open", u"USB001", 33, 0, 4017, true, true},
      {"switched off", u"USB001", 35, 0, 4020, true, true},
      {"switched off while the winder ran", u"USB001", 35, 34, 4020, false, true},
      {"tape end", u"USB001", 66, 0, 4023, true, true},
      {"winder cover open", u"USB001", 84, 0, 0, true, false},
      {"label cut mid-way", u"USB001", 96, 0, 0, true, false},
      {"cutter fault", u"USB001", 1, 0, 4010, false, false},
  };
  for (const auto& r : rows) {
    TestPort port(r.portName);
    port->LabelCounter = 3;
    port->LastError = r.lastError;
    port->LastPhase = r.lastPhase;
    port->ErrorMessageId = r.message;
    EXPECT_EQ(CanResume(port.get()), kModelA ? r.a : r.b) << r.what;
    port->UserCancelled = 1;
    EXPECT_FALSE(CanResume(port.get())) << r.what;
    // The cancel flag is cleared first, so the refusal below can come from the label counter
    // alone.
    port->UserCancelled = 0;
    port->LabelCounter = 0;
    EXPECT_FALSE(CanResume(port.get())) << r.what << ": no label seen";
  }
}

// The settings in effect from the job's choices and the cartridge's restrictions (status byte 22), with
// the rewrites the user's preference flags ask for.
TEST_F(MODEL_SUITE(SendLoop), TheCartridgeLimitsTheJobsSettings) {
  // The job's choices in the header's own coding, which differs from the effective one. Cut 0
  // means cut and 2 means no cut; half cut 0 means on and 1 off. Density is stored with 10 added,
  // so 7 gives -3 and 12 gives 2. Speed 1, 2 and 3 become 0, 1 and 2 on model A, while model B
  // turns 3 into 1.
  struct Header {
    BYTE cut, halfCut, density, speed, mirror, preferences;
  };
  // What the confirmation should leave in the port. An override of 0 stands for none. Cut and
  // half-cut overrides use the header's coding, so a forbidden cut gives the effective value 0
  // with override 2, and a forbidden half cut gives 0 with override 1.
  struct Effect {
    DWORD cut, halfCut;
    int density;
    DWORD speed, mirror;
    DWORD cutOverride, halfCutOverride, densityOverride, mirrorOverride;
  };
  struct Row {
    const char* what;
    Header h;
    BYTE restrictions;
    Effect a, b;
  };
  // In the restriction rows, preferences decide between three outcomes. With 0 the limit applies
  // and no override is set; with 2 for the cuts, 1 for the density or 4 for the mirror an override
  // is set as well; with 3 the job's own cut or density stays. Density 12 under restriction 0x08
  // thus gives 3 on model B, or 2 when kept, while model A stays at 2 throughout.
  Row rows[] = {
      {"no restriction", {0, 0, 12, 1, 0, 0}, 0, {1, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0, 0, 0, 0}},
      {"job: no cut, no half cut, density -3, low, mirror", {2, 1, 7, 2, 1, 0}, 0, {0, 0, -3, 1, 1, 0, 0, 0, 0},
       {0, 0, -3, 1, 1, 0, 0, 0, 0}},
      {"medium speed asked", {0, 0, 10, 3, 0, 0}, 0, {1, 1, 0, 2, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0, 0, 0}},
      {"no cut, no half cut", {0, 0, 10, 1, 0, 0}, 0x30, {0, 0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no cut, rewritten", {0, 0, 10, 1, 0, 2}, 0x30, {0, 0, 0, 0, 0, 2, 1, 0, 0}, {0, 0, 0, 0, 0, 2, 1, 0, 0}},
      {"no cut, kept", {0, 0, 10, 1, 0, 3}, 0x30, {1, 1, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"mirror inverted", {0, 0, 10, 1, 0, 0}, 0x02, {1, 1, 0, 0, 1, 0, 0, 0, 0}, {1, 1, 0, 0, 1, 0, 0, 0, 0}},
      {"mirror inverted, rewritten", {0, 0, 10, 1, 0, 4}, 0x02, {1, 1, 0, 0, 0, 0, 0, 0, 1},
       {1, 1, 0, 0, 0, 0, 0, 0, 1}},
      {"medium speed only", {0, 0, 10, 1, 0, 0}, 0x40, {1, 1, 0, 2, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 0, 0, 0}},
      {"low speed only", {0, 0, 10, 1, 0, 0}, 0x44, {1, 1, 0, 1, 0, 0, 0, 0, 0}, {1, 1, 0, 1, 0, 0, 0, 0, 0}},
      {"density limit", {0, 0, 12, 1, 0, 0}, 0x08, {1, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 3, 0, 0, 0, 0, 0, 0}},
      {"density limit, rewritten", {0, 0, 12, 1, 0, 1}, 0x08, {1, 1, 2, 0, 0, 0, 0, 0, 0},
       {1, 1, 3, 0, 0, 0, 0, 3, 0}},
      {"density limit, kept", {0, 0, 12, 1, 0, 3}, 0x08, {1, 1, 2, 0, 0, 0, 0, 0, 0}, {1, 1, 2, 0, 0, 0, 0, 0, 0}},
  };
  for (const Row& r : rows) {
    TestPort port;
    BYTE* h = port->JobHeader;
    // The offsets do not follow the order of Header's fields: speed comes first at 2179 and the
    // preferences at 2180, ahead of the cut.
    h[2181] = r.h.cut, h[2182] = r.h.halfCut, h[2183] = r.h.density, h[2179] = r.h.speed, h[2184] = r.h.mirror;
    h[2180] = r.h.preferences;
    port.SetStatus({{st::kRestrictions, r.restrictions}});
    ASSERT_TRUE(ConfirmPrintSettings(port.get())) << r.what;  // no question asked
    const Effect& e = kModelA ? r.a : r.b;
    EXPECT_EQ(port->EffectiveCut, e.cut) << r.what;
    EXPECT_EQ(port->EffectiveHalfCut, e.halfCut) << r.what;
    EXPECT_EQ(int(port->EffectiveDensity), e.density) << r.what;
    EXPECT_EQ(port->EffectiveSpeed, e.speed) << r.what;
    EXPECT_EQ(port->EffectiveMirror, e.mirror) << r.what;
    // The value counts when its flag is set, so a value without its flag is compared as 0.
    EXPECT_EQ(port->CutOverride ? port->CutOverrideValue : 0, e.cutOverride) << r.what;
    EXPECT_EQ(port->HalfCutOverride ? port->HalfCutOverrideValue : 0, e.halfCutOverride) << r.what;
    EXPECT_EQ(port->DensityOverride ? port->DensityOverrideValue : 0, e.densityOverride) << r.what;
    EXPECT_EQ(port->MirrorOverride, e.mirrorOverride) << r.what;
  }
}

TEST_F(MODEL_SUITE(SendLoop), LongTapeCartridgesCarryTheirOwnRestrictions) {
  // GTEST_SKIP returns from the test, so nothing below runs on model B.
  if (!kModelA) GTEST_SKIP() << "model B's status block has no long-tape part";
  TestPort port;
  BYTE* h = port->JobHeader;
  h[2179] = 1, h[2183] = 10;
  // The long-tape byte has its own bit layout. Here 0x08 turns the mirror on and 0x04 forbids the
  // cut alone, whereas byte 22 uses 0x02 for the mirror. Its 0x30 would also switch the half cut
  // off, which is how the test sees which byte was used.
  port.SetStatus({{st::kExtended, 1}, {st::kLongTapeRestrictions, 0x04 | 0x08}, {61, 1}, {st::kRestrictions, 0x30}});
  ASSERT_TRUE(ConfirmPrintSettings(port.get()));
  EXPECT_EQ(port->EffectiveCut, 0u);      // byte 62 bit 2
  EXPECT_EQ(port->EffectiveHalfCut, 1u);  // byte 22 is not read
  EXPECT_EQ(port->EffectiveSpeed, 2u);    // byte 61 value 1: medium
  EXPECT_EQ(port->EffectiveMirror, 1u);   // byte 62 bit 3
}

// The printable width of the loaded tape: (width - first edge - second edge) x dpi / 254, cable tapes
// on the plain tape of their width, die-cut labels on their whole width.
TEST_F(MODEL_SUITE(SendLoop), ThePrintableWidthIsTheLoadedTapes) {
  // Widths are in tenths of a millimetre, and 254 of those make an inch. The product is divided
  // last and the fraction dropped: 24 mm at 360 dpi gives 202 x 360 / 254 = 286 dots on model A
  // and 181 x 360 / 254 = 256 on model B, whose edges are wider.
  struct {
    const char* what;
    std::vector<std::pair<int, BYTE>> status;
    DWORD dpi, a, b;
  } rows[] = {
      {"24 mm", {{3, 5}}, 360, (240 - 19 - 19) * 360 / 254, (240 - 29 - 30) * 360 / 254},
      {"12 mm", {{3, 3}}, 300, (120 - 9 - 9) * 300 / 254, (120 - 9 - 9) * 300 / 254},
      {"24 mm cable tape", {{3, 5}, {4, 16}}, 300, (240 - 19 - 19) * 300 / 254, (240 - 29 - 30) * 300 / 254},
      {"no cartridge", {{3, 0}}, 300, 0xFFFF, 0xFFFF},
  };
  for (const auto& r : rows) {
    TestPort port;
    for (auto [at, v] : r.status) port->Status[at] = v;
    port->Dpi = r.dpi;
    // Set to a value no tape in the table gives. The row without a cartridge expects it again
    // afterwards, with the call still returning true.
    port->PrintableDots = 0xFFFF;
    EXPECT_TRUE(ConfirmTapeWidth(port.get(), false, 0)) << r.what;
    EXPECT_EQ(port->PrintableDots, kModelA ? r.a : r.b) << r.what;
  }
  if (kModelA) {  // a die-cut label row: 23.9 mm wide, no edges
    TestPort port;
    port.SetStatus({{3, 6}, {4, 99}, {21, 0x8E}});
    port->Dpi = 300;
    ConfirmTapeWidth(port.get(), false, 0);
    // 239 x 300 / 254 gives 282 dots, with nothing taken off for edges.
    EXPECT_EQ(port->PrintableDots, 239u * 300 / 254);
  }
}

// CheckConnection has to leave the port as it found it. An end goes with a start that succeeded,
// also when the status read in between fails; a refused start is counted but gets no end. When the
// port is already taken, the lower monitor is not called for either.
TEST_F(MODEL_SUITE(SendLoop), TheConnectionTestRunsAShortPortJobOfItsOwn) {
  struct {
    const char* what;
    bool portBusy;
    BOOL lowerStarts;
    bool readFails;
    DWORD result;
    int startDocs, endDocs;
  } rows[] = {
      {"the printer answers", false, TRUE, false, kConnectAnswered, 1, 1},
      {"the status cannot be read", false, TRUE, true, kConnectNoAnswer, 1, 1},
      {"the lower job does not start", false, FALSE, false, kConnectNoAnswer, 1, 0},
      {"a job holds the port", true, TRUE, false, kConnectPortBusy, 0, 0},
  };
  for (const auto& r : rows) {
    TestPort port;
    port.lower().status = Block({{3, 5}, {23, 1}});
    port.lower().startDocResult = r.lowerStarts;
    port.lower().failStatus = r.readFails;
    // The test holds the port job itself, so the check cannot take it and must not release it on
    // the way out.
    if (r.portBusy) TryTakePortJob(port.get());
    EXPECT_EQ(CheckConnection(port.get()), r.result) << r.what;
    EXPECT_EQ(port.lower().startDocs, r.startDocs) << r.what;
    EXPECT_EQ(port.lower().endDocs, r.endDocs) << r.what;
    EXPECT_EQ(HasPortJob(port.get()), r.portBusy) << r.what;  // given back unless another holder has it
  }
}

}  // namespace
