// The run as the status block shows it: the printing phases and how long they last, the feed, and a
// fault at label k of N with a soft reset and the resend of the labels after k.
#include <gtest/gtest.h>

#include "printer/sim_printer.h"
#include "test_stream.h"

namespace {

using sim::Model;
using sim::SimPrinter;
using sim_test::Bytes;

std::vector<int> Phases(SimPrinter& printer, int reads) {
  std::vector<int> out;
  for (int i = 0; i < reads; ++i) out.push_back(printer.StatusBlock()[1]);
  return out;
}

TEST(Printing, PhasesOfARunAndHowLongTheyLast) {
  struct Case {
    const char* name;
    const char* condition;  // raised before the job, or ""
    Bytes mode;             // packets before the labels
    int runReads;
    std::vector<int> phases;  // reads after the job's end
  };
  const Case cases[] = {
      {"printing", "", {}, 1, {2, 0}},
      {"one label at a time", "", {0x1B, 0x7B, 0x04, 0x59, 0x01, 0x5A, 0x7D}, 1, {6, 0}},
      {"with the label winder", "label winder attached", {}, 1, {34, 0}},
      {"three reads", "", {}, 3, {2, 2, 2, 0}},
  };
  for (const Case& c : cases) {
    SimPrinter printer(Model::kA);
    printer.SetRunReads(c.runReads);
    if (*c.condition) {
      ASSERT_TRUE(printer.Raise(c.condition));
    }
    Bytes job = sim_test::Settings(Model::kA);
    sim_test::Append(job, c.mode);
    sim_test::Append(job, sim_test::Label(2, 16));
    sim_test::Append(job, sim_test::JobEnd());
    ASSERT_EQ(printer.Receive(job), job.size()) << c.name;
    EXPECT_EQ(Phases(printer, static_cast<int>(c.phases.size())), c.phases) << c.name;
  }
}

TEST(Printing, TheCounterRisesPerLabelAndTheFreeSpaceFallsAndRises) {
  SimPrinter printer(Model::kA, 8192);
  Bytes job = sim_test::Settings(Model::kA);
  ASSERT_EQ(printer.Receive(job), job.size());
  for (int label = 1; label <= 3; ++label) {
    Bytes l = sim_test::Label(8, 64);  // 8 lines of 8 + 8 bytes, L (10), T (8), FF: 147
    ASSERT_EQ(l.size(), 147u);
    ASSERT_EQ(printer.Receive(l), l.size());
    auto b = printer.StatusBlock();
    EXPECT_EQ(b[13], label);
    uint32_t free = 8192 - 147 - (label == 1 ? static_cast<uint32_t>(job.size()) : 0);
    EXPECT_EQ((b[27] << 8) | b[28], free) << label;
    EXPECT_EQ(printer.freeSpace(), 8192u);  // printed out during the read
  }
}

TEST(Printing, AFeedIsABlankWithACutAndShowsPhase1ThenIdle) {
  struct Case {
    Bytes packet;
    bool cut;
  };
  const Case cases[] = {{{0x1B, 0x7B, 0x04, 0x2B, 0x01, 0x2C, 0x7D}, true},
                        {{0x1B, 0x7B, 0x04, 0x2B, 0x00, 0x2B, 0x7D}, false}};
  for (Model model : {Model::kA, Model::kB}) {
    for (const Case& c : cases) {
      SimPrinter printer(model);
      ASSERT_EQ(printer.Receive(Bytes(55, 0)), 55u);
      ASSERT_EQ(printer.Receive(c.packet), c.packet.size());
      ASSERT_EQ(printer.labels().size(), 1u);
      EXPECT_TRUE(printer.labels()[0].lines.empty());
      EXPECT_EQ(printer.labels()[0].cut, c.cut);
      EXPECT_EQ(printer.cutEvents(), c.cut ? 1 : 0);
      auto b = printer.StatusBlock();
      EXPECT_EQ(b[1], 1);
      EXPECT_EQ(b[13], 0);  // a feed is not a label
      EXPECT_EQ(printer.StatusBlock()[1], 0);
    }
  }
}

// Labels 1..N, each of its own width, so that a duplicate or a gap shows.
Bytes Labels(int from, int to) {
  Bytes out;
  for (int i = from; i <= to; ++i) sim_test::Append(out, sim_test::Label(2, 8 * i));
  return out;
}

class FaultAtLabel : public testing::TestWithParam<int> {};

TEST_P(FaultAtLabel, SoftResetAndResendPrintTheRestOnce) {
  const int k = GetParam(), n = 4;
  SimPrinter printer(Model::kA);
  std::string error;
  ASSERT_TRUE(printer.SetFaultScript("cover open after label " + std::to_string(k), &error)) << error;
  Bytes job = sim_test::Settings(Model::kA);
  sim_test::Append(job, Labels(1, n));
  sim_test::Append(job, sim_test::JobEnd());
  size_t taken = printer.Receive(job);
  EXPECT_LT(taken, job.size());
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[2], 69);
  EXPECT_EQ(b[13], k);
  EXPECT_EQ(b[14], 69);
  // A part of label k + 1 arrives once the cover closes; the reset drops it.
  ASSERT_TRUE(printer.Act("close cover"));
  Bytes next = sim_test::Label(2, 8 * (k + 1));
  ASSERT_EQ(printer.Receive(std::span<const uint8_t>(next).first(next.size() - 3)), next.size() - 3);
  printer.SoftReset();
  EXPECT_EQ(printer.Receive(Bytes(55, 0)), 55u);
  b = printer.StatusBlock();
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[13], 0);  // the counter starts again at the reset
  Bytes resend = sim_test::Settings(Model::kA);
  sim_test::Append(resend, Labels(k + 1, n));
  sim_test::Append(resend, sim_test::JobEnd());
  ASSERT_EQ(printer.Receive(resend), resend.size());
  ASSERT_EQ(printer.labels().size(), static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) EXPECT_EQ(printer.labels()[i].width, 8 * (i + 1)) << "label " << i + 1;
  b = printer.StatusBlock();
  EXPECT_EQ(b[13], n - k);
  EXPECT_EQ(b[14], 0);
}

INSTANTIATE_TEST_SUITE_P(OfFour, FaultAtLabel, testing::Values(1, 2, 3));

}  // namespace
