// The fault script and the actions that clear what it raised, counted in labels and status reads.
#include <gtest/gtest.h>

#include "printer/sim_printer.h"
#include "test_stream.h"

namespace {

using sim::Model;
using sim::SimPrinter;
using sim_test::Bytes;

TEST(FaultScript, CoverOpenAfterLabel2StopsTheRunUntilTheCoverCloses) {
  SimPrinter printer(Model::kA);
  std::string error;
  ASSERT_TRUE(printer.SetFaultScript("cover open after label 2\n", &error)) << error;
  Bytes job = sim_test::Settings(Model::kA);
  for (int i = 0; i < 4; ++i) sim_test::Append(job, sim_test::Label(2, 16));
  sim_test::Append(job, sim_test::JobEnd());
  size_t label = sim_test::Label(2, 16).size();
  size_t taken = printer.Receive(job);
  // The run stops right after the page end of label 2.
  EXPECT_EQ(taken, sim_test::Settings(Model::kA).size() + 2 * label);
  EXPECT_EQ(printer.labels().size(), 2u);
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 69);
  EXPECT_EQ(b[5], 0x80);
  EXPECT_EQ(b[13], 2);
  EXPECT_EQ(b[14], 69);
  EXPECT_EQ(b[15], 0x80);
  EXPECT_EQ(printer.Receive(std::span<const uint8_t>(job).subspan(taken)), 0u);

  ASSERT_TRUE(printer.Act("close cover"));
  b = printer.StatusBlock();
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[1], 2);  // the job is still open
  EXPECT_EQ(printer.Receive(std::span<const uint8_t>(job).subspan(taken)), job.size() - taken);
  EXPECT_EQ(printer.labels().size(), 4u);
  printer.StatusBlock();
  b = printer.StatusBlock();
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[13], 4);
}

// A printer that keeps receiving while stopped: the bytes after the stop wait in its receive buffer and
// print once the cover is closed, unless a soft reset dropped them first.
TEST(FaultScript, AStoppedPrinterThatKeepsReceivingPrintsTheRestOnceItRunsAgain) {
  for (bool reset : {false, true}) {
    SimPrinter printer(Model::kA);
    printer.SetReceiveWhileStopped(true);
    std::string error;
    ASSERT_TRUE(printer.SetFaultScript("cover open after label 2\n", &error)) << error;
    Bytes job = sim_test::Settings(Model::kA);
    for (int i = 0; i < 4; ++i) sim_test::Append(job, sim_test::Label(2, 16));
    sim_test::Append(job, sim_test::JobEnd());
    EXPECT_EQ(printer.Receive(job), job.size()) << reset;
    EXPECT_EQ(printer.labels().size(), 2u);
    EXPECT_EQ(printer.StatusBlock()[2], 69);
    EXPECT_EQ(printer.labels().size(), 2u);  // a status read while stopped prints nothing
    if (reset) printer.SoftReset();
    ASSERT_TRUE(printer.Act("close cover"));
    printer.StatusBlock();
    EXPECT_EQ(printer.labels().size(), reset ? 2u : 4u);
    EXPECT_EQ(printer.counter(), reset ? 0 : 4);
    EXPECT_EQ(printer.freeSpace(), 65536u) << reset;
  }
}

TEST(FaultScript, TapeEndAtStatusRead5) {
  SimPrinter printer(Model::kB);
  std::string error;
  ASSERT_TRUE(printer.SetFaultScript("tape end at status read 5", &error)) << error;
  for (int read = 1; read <= 4; ++read) EXPECT_EQ(printer.StatusBlock()[2], 0) << read;
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[2], 66);
  EXPECT_EQ(b[11], 0x40);
  EXPECT_EQ(printer.StatusBlock()[2], 66);
  ASSERT_TRUE(printer.Act("load 24 mm tape"));
  b = printer.StatusBlock();
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[11], 0);
}

TEST(FaultScript, StepsWithoutTriggerHoldAtOnceAndClearClearsThem) {
  SimPrinter printer(Model::kA);
  std::string error;
  ASSERT_TRUE(printer.SetFaultScript("low temperature\n\n  busy  \n", &error)) << error;
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[2], 85);
  EXPECT_EQ(b[1], 16);
  ASSERT_TRUE(printer.Act("clear"));
  b = printer.StatusBlock();
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[1], 0);
}

TEST(FaultScript, CartridgeAndWinderStatesComeFromTheScriptToo) {
  SimPrinter printer(Model::kA);
  std::string error;
  ASSERT_TRUE(printer.SetFaultScript("long tape at 100 after label 1\nwinder stopped at status read 2\n"
                                     "half-cut unit missing at status read 3",
                                     &error))
      << error;
  Bytes job = sim_test::Settings(Model::kA);
  sim_test::Append(job, sim_test::Label(2, 16));
  ASSERT_EQ(printer.Receive(job), job.size());
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[33], 1);
  EXPECT_EQ(b[44], 0x27);  // used 10000 of 10000
  EXPECT_EQ(b[45], 0x10);
  b = printer.StatusBlock();
  EXPECT_EQ(b[1], 32);
  EXPECT_EQ(b[32], 1);
  b = printer.StatusBlock();
  EXPECT_EQ(b[1], 32);
  EXPECT_EQ(b[2], 80);
  EXPECT_EQ(b[14], 80);
  ASSERT_TRUE(printer.Act("clear"));
  b = printer.StatusBlock();
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[33], 0);
  EXPECT_EQ(b[32], 0);
}

TEST(FaultScript, UnreadableStepsAreRefused) {
  SimPrinter printer(Model::kA);
  for (const char* script : {"cover shut", "cover open after label", "cover open after label 0",
                             "tape end at status read x", "tape end after label 2 3"}) {
    std::string error;
    EXPECT_FALSE(printer.SetFaultScript(script, &error)) << script;
    EXPECT_NE(error.find("cannot read the fault step"), std::string::npos) << script;
  }
  EXPECT_EQ(printer.StatusBlock()[2], 0);
}

}  // namespace
