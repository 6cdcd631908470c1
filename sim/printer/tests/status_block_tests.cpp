// The status block as the printer answers it, state by state, at the offsets of the vendor block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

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
    {"held by another connection 3", 3, 0, 0, 0},
    {"busy 18", 18, 0, 0, 0},
    {"winder stopped", 32, 0, 0, 0},
    {"half-cut unit missing", 0, 80, 0, 0},
    {"tape-cut unit missing", 0, 81, 0, 0},
    {"half-cut unit came off", 0, 82, 0, 0},
    {"tape-cut unit came off", 0, 83, 0, 0},
    {"winder cover open", 0, 84, 0, 0},
    {"tape cut by the half cut", 0, 87, 0, 0},
    {"XL tape length unreadable", 0, 88, 0, 0},
    {"XL tape length unreadable 89", 0, 89, 0, 0},
    {"winder connected", 0, 94, 0, 0},
    {"winder fault", 0, 95, 0, 0},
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

struct ByteCase {
  const char* setup;  // actions and conditions, one after another, ";" between
  std::vector<std::pair<int, int>> bytes;  // offset, value (model A)
};

// The cartridge, its restrictions, the long-tape block and the winder, byte by byte.
const ByteCase kCartridges[] = {
    {"unknown cartridge", {{2, 6}, {3, 0xFF}, {23, 1}}},
    {"tape type unreadable", {{2, 0}, {3, 5}, {23, 0}}},
    {"cleaning tape", {{2, 0}, {4, 0x90}}},
    {"transfer tape", {{4, 1}}},
    {"pre-cut 36 mm tape", {{2, 0}, {3, 6}, {8, 0x80}}},
    {"mirror inverted", {{22, 0x02}}},
    {"low speed only", {{22, 0x04}}},
    {"no half cut", {{22, 0x10}}},
    {"no tape cut", {{22, 0x20}}},
    {"medium speed only", {{22, 0x40}}},
    {"no half cut;no tape cut", {{22, 0x30}}},
    {"load tape code 17;kind 16 tape", {{2, 0}, {3, 17}, {4, 16}}},
    {"load tape code 18;kind 16 tape", {{2, 0}, {3, 18}, {4, 16}}},
    {"kind 17 tape", {{3, 5}, {4, 17}}},
    {"load 12 mm tape;kind 112 tape", {{3, 3}, {4, 112}}},
    {"kind 99 tape 8E", {{4, 99}, {21, 0x8E}}},
    {"kind 99 tape 9E", {{4, 99}, {21, 0x9E}}},
    {"kind 102 tape AE", {{4, 102}, {21, 0xAE}}},
    {"kind 102 tape BE", {{4, 102}, {21, 0xBE}}},
    {"kind 151 tape 700", {{4, 151}, {59, 0x02}, {60, 0xBC}}},
    {"kind 151 tape 701", {{4, 151}, {59, 0x02}, {60, 0xBD}}},
    // 10000 = 00 00 27 10; used 9500 = 25 1C, 10000 = 27 10, 10500 = 29 04.
    {"long tape", {{33, 1}, {34, 0}, {35, 0}, {36, 0x27}, {37, 0x10}, {42, 0}, {45, 0}, {46, 0x27}, {47, 0x10}, {49, 0}}},
    {"long tape at 95", {{33, 1}, {36, 0x27}, {37, 0x10}, {44, 0x25}, {45, 0x1C}, {48, 0x25}, {49, 0x1C}}},
    {"long tape at 100", {{33, 1}, {44, 0x27}, {45, 0x10}, {48, 0x27}, {49, 0x10}}},
    {"long tape at 105", {{33, 1}, {44, 0x29}, {45, 0x04}, {48, 0x29}, {49, 0x04}}},
    {"long tape invalid", {{33, 2}, {37, 0}, {45, 0}}},
    {"long tape medium speed", {{33, 1}, {61, 1}}},
    {"long tape no half cut", {{62, 0x02}}},
    {"long tape no tape cut", {{62, 0x04}}},
    {"long tape mirror inverted", {{62, 0x08}}},
    {"label winder attached", {{1, 0}, {32, 1}}},
    {"winder stopped", {{1, 32}, {2, 0}, {32, 1}}},
};

class CartridgeBytes : public testing::TestWithParam<ByteCase> {};

TEST_P(CartridgeBytes, BytesOfTheCartridge) {
  const ByteCase& c = GetParam();
  SimPrinter printer(Model::kA);
  std::string_view setup = c.setup;
  while (!setup.empty()) {
    std::string_view step = setup.substr(0, setup.find(';'));
    setup.remove_prefix(std::min(setup.size(), step.size() + 1));
    ASSERT_TRUE(printer.Act(step) || printer.Raise(step)) << step;
  }
  auto b = printer.StatusBlock();
  for (const auto& [at, value] : c.bytes) EXPECT_EQ(b[at], value) << c.setup << " byte " << at;
}

INSTANTIATE_TEST_SUITE_P(Cartridges, CartridgeBytes, testing::ValuesIn(kCartridges));

TEST(StatusBlock, LoadingATapeDropsWhatTheOldCartridgeSaid) {
  SimPrinter printer(Model::kA);
  for (const char* c : {"cleaning tape", "no tape cut", "long tape at 95", "label winder attached"})
    ASSERT_TRUE(printer.Raise(c));
  ASSERT_TRUE(printer.Act("load 18 mm tape"));
  auto b = printer.StatusBlock();
  EXPECT_EQ(b[3], 4);
  EXPECT_EQ(b[4], 0);
  EXPECT_EQ(b[22], 0);
  EXPECT_EQ(b[33], 0);
  EXPECT_EQ(b[45], 0);
  EXPECT_EQ(b[32], 1);  // the winder is not the cartridge's
  EXPECT_FALSE(printer.Act("load tape code 256"));
  EXPECT_FALSE(printer.Act("load tape code x"));
}

TEST(StatusBlock, ModelBKeepsToItsTwentyFourBytes) {
  SimPrinter printer(Model::kB);
  for (const char* c : {"mirror inverted", "cleaning tape", "long tape at 100", "kind 151 tape 700", "winder stopped"})
    ASSERT_TRUE(printer.Raise(c));
  auto b = printer.StatusBlock();
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(b[1], 32);
  EXPECT_EQ(b[4], 151);  // the last kind raised
  EXPECT_EQ(b[22], 0x02);
  EXPECT_EQ(b[23], 1);
}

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
