// The status block as the printer answers it, state by state, at the offsets of the vendor block.
#include <gtest/gtest.h>

#include "printer/sim_printer.h"
#include "test_stream.h"

namespace {

using sim::Model;
using sim::SimPrinter;
using sim_test::Bytes;

TEST(StatusBlock, IdleWith24MmTape) {
  for (Model model : {Model::kA, Model::kB}) {
    SimPrinter printer(model);
    auto b = printer.StatusBlock();
    ASSERT_EQ(b.size(), model == Model::kA ? 78u : 24u);
    Bytes expected(b.size(), 0);
    expected[3] = 5;   // 24 mm
    expected[23] = 1;  // tape type read
    if (model == Model::kA) expected[26] = 0x01;  // 65536 bytes free: 00 01 00 00 at 25..28
    EXPECT_EQ(b, expected);
  }
}

struct StateCase {
  const char* condition;
  uint8_t phase, error, flags, flags2;
};

// Byte 1 phase, byte 2 error, byte 5 state flags, byte 11 second flags.
const StateCase kStates[] = {
    {"cover open", 0, 69, 0x80, 0},
    {"tape end", 0, 66, 0, 0x40},
    {"label not found", 0, 67, 0, 0x20},
    {"cutter fault", 0, 1, 0x02, 0},
    {"overheated", 0, 21, 0x04, 0},
    {"motor fault", 0, 48, 0x01, 0},
    {"low voltage", 0, 34, 0x08, 0},
    {"switched off", 0, 35, 0x20, 0},
    {"stopped at the printer", 0, 32, 0x10, 0},
    {"tape left at the outlet", 0, 36, 0, 0x04},
    {"low temperature", 0, 85, 0, 0},
    {"label jam", 0, 86, 0, 0},
    {"label cut mid-way", 0, 96, 0, 0},
    {"busy", 16, 0, 0, 0},
    {"feeding", 17, 0, 0, 0},
    {"firmware update", 19, 0, 0, 0},
    {"held by another connection", 1, 0, 0, 0},
};

class StatusPerState : public testing::TestWithParam<std::tuple<StateCase, Model>> {};

TEST_P(StatusPerState, BytesOfTheState) {
  const auto& [c, model] = GetParam();
  SimPrinter printer(model);
  ASSERT_TRUE(printer.Raise(c.condition));
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[1], c.phase) << c.condition;
  EXPECT_EQ(b[2], c.error) << c.condition;
  EXPECT_EQ(b[5], c.flags) << c.condition;
  EXPECT_EQ(b[11], c.flags2) << c.condition;
  // An error ends the run and is latched in 14..16.
  EXPECT_EQ(b[14], c.error) << c.condition;
  EXPECT_EQ(b[15], c.error ? c.flags : 0) << c.condition;
  EXPECT_EQ(b[16], c.error ? c.flags2 : 0) << c.condition;
  EXPECT_EQ(b[3], 5);
}

INSTANTIATE_TEST_SUITE_P(States, StatusPerState,
                         testing::Combine(testing::ValuesIn(kStates), testing::Values(Model::kA, Model::kB)));

TEST(StatusBlock, NoTapeAndOtherWidths) {
  SimPrinter printer(Model::kA);
  ASSERT_TRUE(printer.Act("unload tape"));
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(b[2], 6);
  ASSERT_TRUE(printer.Act("load 12 mm tape"));
  b = printer.StatusBlock();
  EXPECT_EQ(b[3], 3);
  EXPECT_EQ(b[2], 0);
  ASSERT_TRUE(printer.Act("load 4 mm tape"));
  EXPECT_EQ(printer.StatusBlock()[3], 11);
  ASSERT_TRUE(printer.Act("load 36 mm tape"));
  EXPECT_EQ(printer.StatusBlock()[3], 6);
  SimPrinter b2(Model::kB);
  EXPECT_FALSE(b2.Act("load 36 mm tape"));  // model B takes tapes up to 24 mm
  EXPECT_FALSE(b2.Act("load 5 mm tape"));
  EXPECT_FALSE(b2.Act("open the lid"));
}

TEST(StatusBlock, PrintingThenIdleWithTheCounter) {
  SimPrinter printer(Model::kA);
  Bytes start = sim_test::Settings(Model::kA);
  sim_test::Append(start, sim_test::Label(3, 64));
  ASSERT_EQ(printer.Receive(start), start.size());
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[1], 2);
  EXPECT_EQ(b[12], 0);
  EXPECT_EQ(b[13], 1);
  // The free space, big-endian: 65536 less the bytes taken, then back to 65536 once the read has passed.
  uint32_t free = 65536 - static_cast<uint32_t>(start.size());
  EXPECT_EQ(b[25], 0);
  EXPECT_EQ(b[26], free >> 16);
  EXPECT_EQ(b[27], (free >> 8) & 0xFF);
  EXPECT_EQ(b[28], free & 0xFF);
  EXPECT_EQ(printer.freeSpace(), 65536u);
  Bytes rest = sim_test::Label(2, 48);
  sim_test::Append(rest, sim_test::JobEnd());
  ASSERT_EQ(printer.Receive(rest), rest.size());
  b = printer.StatusBlock();
  EXPECT_EQ(b[1], 2);  // the last label is still running for one read
  EXPECT_EQ(b[13], 2);
  b = printer.StatusBlock();
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[14], 0);
  EXPECT_EQ(b[13], 2);
}

TEST(StatusBlock, OneLabelModeReportsPhase6) {
  SimPrinter printer(Model::kA);
  Bytes start = sim_test::Packet('Y', {1});
  ASSERT_EQ(printer.Receive(start), start.size());
  EXPECT_EQ(printer.StatusBlock()[1], 6);
}

TEST(StatusBlock, AFullBufferTakesNoMoreUntilARead) {
  SimPrinter printer(Model::kA, 4096);
  Bytes job = sim_test::Settings(Model::kA);
  while (job.size() < 5000) sim_test::Append(job, sim_test::Label(1, 64));
  EXPECT_EQ(printer.Receive(job), 4096u);
  EXPECT_EQ(printer.freeSpace(), 0u);
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[25] | b[26] | b[27] | b[28], 0);
  EXPECT_GT(printer.freeSpace(), 4000u);
  EXPECT_EQ(printer.Receive(std::span<const uint8_t>(job).subspan(4096)), job.size() - 4096);
}

}  // namespace
