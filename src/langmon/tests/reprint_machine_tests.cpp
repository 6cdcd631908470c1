// The reprint machine's parts a whole job does not reach: the label numbers it resumes at, and how it
// recovers and ends when nobody can be asked.
#include <gtest/gtest.h>

#include "langmon/data_path.h"
#include "langmon/reprint_machine.h"
#include "langmon/send_loop.h"
#include "test_port.h"

namespace {

using lmtest::TestPort;

using MODEL_SUITE(ReprintMachine) = lmtest::LmTest;

// The question offers the first unprinted label of the job (at most its last); the resend starts at
// that label's place in its copy, the copy's last label when the count falls on a copy's end.
TEST_F(MODEL_SUITE(ReprintMachine), TheLabelToResumeAtFollowsThePrintedCount) {
  struct {
    DWORD perCopy, copies, printed;
    DWORD asked, inCopy;
  } rows[] = {
      {10, 1, 7, 8, 8},    // 7 of 10 printed: label 8
      {3, 1, 0, 1, 1},     // nothing printed yet
      {5, 3, 12, 13, 3},   // copy 3, its label 3
      {5, 2, 9, 10, 5},    // the last label of copy 2
      {10, 2, 20, 20, 10}, // all counted as printed: the job's last label, the copy's last
      {4, 2, 4, 5, 1},     // copy 1 done: copy 2 from its first label
  };
  for (const auto& r : rows) {
    TestPort port;
    port->LabelsPerCopy = r.perCopy;
    port->Copies = r.copies;
    port->PrintedCount = r.printed;
    EXPECT_EQ(ResumeLabelNumber(port.get()), r.asked) << r.perCopy << "x" << r.copies << " " << r.printed;
    EXPECT_EQ(ResumeLabelInCopy(port.get()), r.inCopy) << r.perCopy << "x" << r.copies << " " << r.printed;
  }
}

// Without a status monitor nobody answers the question: the machine recovers the printer (a reset with
// padding only after a failed send that reached the printer), ends the lower port job once, clears the
// job's error and ends without resuming.
TEST_F(MODEL_SUITE(ReprintMachine), WithNobodyToAskItRecoversAndEnds) {
  struct {
    const char* what;
    DWORD mode, sent;
    int resets;
  } rows[] = {
      {"after a send", kMachineAfterSend, 1, 1},
      {"after a send that sent nothing", kMachineAfterSend, 0, 0},
      {"at the job's end", kMachineWaitComplete, 1, 0},
  };
  for (const auto& r : rows) {
    TestPort port;
    port->EscapeFlags = kEscapeErrorLog;  // messages only logged: no box waits for an answer
    port->ErrorLogBlock.showMessages = 0;
    port->LabelCounter = 3;
    port->LabelsPerCopy = 3;
    port->Copies = 1;
    port->PrintedCount = 2;
    port->LastError = 33;  // cover open
    port->SentToPrinter = r.sent;
    EXPECT_FALSE(RunPrintStateMachine(port.get(), r.mode)) << r.what;
    EXPECT_EQ(port.lower().resets, r.resets) << r.what;
    EXPECT_EQ(port.lower().endDocs, 1) << r.what;
    EXPECT_EQ(port->LowerJobClosed, 1u) << r.what;
    EXPECT_EQ(port->SentToPrinter, 0u) << r.what;
    EXPECT_EQ(port->LastError, 0) << r.what;
    EXPECT_EQ(port->ErrorMessageId, 0u) << r.what;
  }
}

}  // namespace
