// The printer's reading of its stream: a good job prints its labels whatever the pieces, and every kind
// of malformed packet puts the printer into its data error without holding more than one unit.
#include <gtest/gtest.h>

#include <functional>

#include "printer/sim_printer.h"
#include "stream_decoder/stream_decoder.h"
#include "test_stream.h"

namespace {

using sim::Model;
using sim::SimPrinter;
using sim_test::Bytes;

// Feeds every byte in pieces of `piece`; the bytes taken.
size_t Feed(SimPrinter& printer, const Bytes& data, size_t piece) {
  size_t taken = 0;
  while (taken < data.size()) {
    size_t n = std::min(piece, data.size() - taken);
    size_t got = printer.Receive(std::span<const uint8_t>(data).subspan(taken, n));
    if (got == 0) break;
    taken += got;
  }
  return taken;
}

struct Chunking {
  Model model;
  size_t piece;
};

class GoodJob : public testing::TestWithParam<Chunking> {};

TEST_P(GoodJob, PrintsTwoLabelsWithTheirDotsAndSettings) {
  SimPrinter printer(GetParam().model);
  Bytes job = sim_test::TwoLabelJob(GetParam().model);
  ASSERT_EQ(Feed(printer, job, GetParam().piece), job.size());
  EXPECT_EQ(printer.streamError(), sim::StreamError::kNone);
  ASSERT_EQ(printer.labels().size(), 2u);
  const int lines[] = {3, 2}, dots[] = {64, 48};
  for (size_t l = 0; l < 2; ++l) {
    const sim::PrintedLabel& label = printer.labels()[l];
    ASSERT_EQ(label.lines.size(), static_cast<size_t>(lines[l]));
    EXPECT_EQ(label.width, dots[l]);
    for (int i = 0; i < lines[l]; ++i)
      for (int k = 0; k < dots[l]; ++k) ASSERT_EQ(label.lines[i].Dot(k), sim_test::LabelDot(i, k, dots[l]));
    // C 02 02 01 01: full cut after each label, half cut; D 7: density +2.
    EXPECT_TRUE(label.cut);
    EXPECT_TRUE(label.halfCut);
    EXPECT_EQ(label.density, 2);
    EXPECT_EQ(label.speed, GetParam().model == Model::kA ? 2 : 1);
    EXPECT_EQ(label.copy, 1);
  }
  EXPECT_EQ(printer.counter(), 2);
  EXPECT_EQ(printer.cutEvents(), 2);
}

TEST_P(GoodJob, AgreesWithTheStreamDecoder) {
  SimPrinter printer(GetParam().model);
  Bytes job = sim_test::TwoLabelJob(GetParam().model);
  Feed(printer, job, GetParam().piece);
  auto decoded = decoder::DecodeStream(job, GetParam().model == Model::kA ? decoder::PrinterModel::kA
                                                                          : decoder::PrinterModel::kB);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(printer.labels().size(), decoded.labels.size());
  for (size_t l = 0; l < decoded.labels.size(); ++l) {
    ASSERT_EQ(printer.labels()[l].lines.size(), decoded.labels[l].lines.size());
    for (size_t i = 0; i < decoded.labels[l].lines.size(); ++i)
      EXPECT_EQ(printer.labels()[l].lines[i].bits, decoded.labels[l].lines[i].bits);
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, GoodJob,
                         testing::Values(Chunking{Model::kA, 1}, Chunking{Model::kA, 7}, Chunking{Model::kA, 1u << 20},
                                         Chunking{Model::kB, 1}, Chunking{Model::kB, 1u << 20}));

TEST(StreamCheck, PaddingZerosAndAJobWithoutHeaderAreAccepted) {
  SimPrinter printer(Model::kA);
  Bytes job(55, 0);
  sim_test::Append(job, sim_test::Settings(Model::kA));
  sim_test::Append(job, sim_test::Label(1, 8));
  sim_test::Append(job, sim_test::JobEnd());
  ASSERT_EQ(printer.Receive(job), job.size());
  EXPECT_EQ(printer.labels().size(), 1u);
  EXPECT_EQ(printer.StatusBlock()[2], 0);
}

// Cut events from the "C" parameters: after each label (b non-zero), after the job (c alone), none; a VT
// before the page end cuts that label.
TEST(StreamCheck, CutsFollowTheCutPacket) {
  struct Case {
    std::initializer_list<uint8_t> c;
    bool vt;
    bool cut1, cut2, half;
  };
  const Case cases[] = {
      {{2, 2, 1, 1}, false, true, true, true},    // cut value 0, half cut granted
      {{3, 1, 1, 1}, false, true, true, false},   // cut value 0, no half cut
      {{3, 0, 1, 1}, false, false, true, false},  // cut value 1: the job's last label only
      {{0, 0, 0, 0}, false, false, false, false}, // cut value 2
      {{0, 0, 0, 0}, true, true, true, false},    // VT marks each label for a cut
  };
  for (const Case& c : cases) {
    SimPrinter printer(Model::kA);
    Bytes job = sim_test::Packet('C', c.c);
    for (int l = 0; l < 2; ++l) {
      Bytes label = sim_test::Label(1, 8);
      if (c.vt) label.insert(label.end() - 1, 0x0B);
      sim_test::Append(job, label);
    }
    sim_test::Append(job, sim_test::JobEnd());
    ASSERT_EQ(printer.Receive(job), job.size());
    ASSERT_EQ(printer.labels().size(), 2u);
    EXPECT_EQ(printer.labels()[0].cut, c.cut1);
    EXPECT_EQ(printer.labels()[1].cut, c.cut2);
    EXPECT_EQ(printer.labels()[0].halfCut, c.half);
    EXPECT_EQ(printer.cutEvents(), int{c.cut1} + int{c.cut2});
  }
}

// A malformed job: the good settings, one good label, then the broken unit and a label after it.
struct Broken {
  const char* name;
  std::function<Bytes()> unit;
  sim::StreamError error;
};

Bytes WithByte(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

Bytes Line(int dots) {
  Bytes line = {0x1B, 0x2E, 0, 0, 0, 1, static_cast<uint8_t>(dots), static_cast<uint8_t>(dots >> 8)};
  line.resize(8 + (dots + 7) / 8, 0xFF);
  return line;
}

const Broken kBroken[] = {
    // D 07: checksum 0x4B; 0x4C is wrong.
    {"bad checksum", [] { return WithByte(sim_test::Packet('D', {7}), 4 + 1, 0x4C); }, sim::StreamError::kBadChecksum},
    // C carries four parameters: n = 7, not 6.
    {"wrong count", [] { return WithByte(sim_test::Packet('C', {2, 2, 1, 1}), 2, 6); }, sim::StreamError::kBadCount},
    {"missing brace", [] { return WithByte(sim_test::Packet('s', {0}), 6, 0x00); }, sim::StreamError::kNoBrace},
    // 24 mm tape at 300 dpi: (240 - 19 - 19) x 300 / 254 = 238 dots.
    {"line wider than the tape", [] { return Line(239); }, sim::StreamError::kLineTooWide},
    {"compressed line", [] { return WithByte(Line(8), 2, 1); }, sim::StreamError::kBadRaster},
    {"stray byte", [] { return Bytes{0x41}; }, sim::StreamError::kBadByte},
    {"escape of no packet", [] { return Bytes{0x1B, 0x41}; }, sim::StreamError::kBadByte},
};

class MalformedStream : public testing::TestWithParam<std::tuple<Broken, size_t>> {};

TEST_P(MalformedStream, IsADataErrorAndTheRestOfTheJobIsDropped) {
  const auto& [broken, piece] = GetParam();
  SimPrinter printer(Model::kA);
  Bytes job = sim_test::Settings(Model::kA);
  sim_test::Append(job, sim_test::Label(2, 16));
  sim_test::Append(job, broken.unit());
  sim_test::Append(job, sim_test::Label(2, 16));
  sim_test::Append(job, sim_test::JobEnd());
  EXPECT_EQ(Feed(printer, job, piece), job.size()) << broken.name;
  EXPECT_EQ(printer.streamError(), broken.error) << broken.name;
  EXPECT_EQ(printer.labels().size(), 1u) << broken.name;
  EXPECT_LE(printer.freeSpace(), 65536u);
  auto block = printer.StatusBlock();
  EXPECT_EQ(block[1], 0);
  EXPECT_EQ(block[2], 64);
  EXPECT_EQ(block[14], 64);
  // A soft reset takes the printer back; the next job prints.
  printer.SoftReset();
  EXPECT_EQ(printer.StatusBlock()[2], 0);
  Bytes next = sim_test::Settings(Model::kA);
  sim_test::Append(next, sim_test::Label(1, 8));
  sim_test::Append(next, sim_test::JobEnd());
  EXPECT_EQ(printer.Receive(next), next.size());
  EXPECT_EQ(printer.labels().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Units, MalformedStream,
                         testing::Combine(testing::ValuesIn(kBroken), testing::Values(size_t{1}, size_t{1} << 20)));

TEST(StreamCheck, PrintableWidthFollowsTheLoadedTape) {
  // 12 mm at 300 dpi: (120 - 9 - 9) x 300 / 254 = 120 dots; model B 24 mm at 360 dpi:
  // (240 - 29 - 30) x 360 / 254 = 256 dots.
  struct Case {
    Model model;
    const char* load;
    int widest;
  };
  for (const Case& c : {Case{Model::kA, "load 12 mm tape", 120}, Case{Model::kA, "load 24 mm tape", 238},
                        Case{Model::kB, "load 24 mm tape", 256}}) {
    for (int dots : {c.widest, c.widest + 1}) {
      SimPrinter printer(c.model);
      ASSERT_TRUE(printer.Act(c.load));
      Bytes line = Line(dots);
      printer.Receive(line);
      EXPECT_EQ(printer.streamError(), dots == c.widest ? sim::StreamError::kNone : sim::StreamError::kLineTooWide)
          << c.load << " " << dots;
    }
  }
}

TEST(StreamCheck, NoTapeTakesNoRasterLine) {
  SimPrinter printer(Model::kA);
  ASSERT_TRUE(printer.Act("unload tape"));
  Bytes line = Line(8);
  EXPECT_EQ(printer.Receive(line), 0u);  // stopped: no tape
  EXPECT_EQ(printer.StatusBlock()[2], 6);
}

TEST(StreamCheck, ABlockLargerThanTheReceiveBufferIsRefusedNotHeld) {
  SimPrinter printer(Model::kA, 4096);
  // 255 lines of 232 dots: 8 + 29 x 255 = 7403 bytes, more than the buffer holds.
  Bytes block = {0x1B, 0x2E, 0, 0, 0, 255, 232, 0};
  block.resize(7403, 0);
  EXPECT_EQ(printer.Receive(block), block.size());
  EXPECT_EQ(printer.streamError(), sim::StreamError::kBadRaster);
  EXPECT_EQ(printer.StatusBlock()[2], 64);
}

}  // namespace
