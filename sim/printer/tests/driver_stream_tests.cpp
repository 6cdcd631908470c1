// The graphics driver's own stream, spooled by orbell-print, printed by the simulated printer: the
// printer takes every byte in any pieces and prints the labels the stream decoder reads from it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "printer/sim_printer.h"
#include "stream_decoder/stream_decoder.h"

namespace fs = std::filesystem;

namespace {

struct ModelCase {
  const char* name;
  sim::Model model;
  decoder::PrinterModel decoder;
};

class DriverStream : public testing::TestWithParam<ModelCase> {
 protected:
  void SetUp() override {
    dir_ = fs::path(testing::TempDir()) / ("sim-driver-" + std::to_string(getpid()) + "-" + GetParam().name);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A binary PBM with a frame and a diagonal, then orbell-print's spooled stream of it.
  std::vector<uint8_t> Spool(int w, int h) {
    fs::path picture = dir_ / "picture.pbm", stream = dir_ / "job.prn";
    std::ofstream pbm(picture, std::ios::binary);
    pbm << "P4\n" << w << " " << h << "\n";
    for (int y = 0; y < h; ++y) {
      std::vector<char> row((w + 7) / 8, 0);
      for (int x = 0; x < w; ++x)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1 || x == y) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
      pbm.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
    pbm.close();
    std::string command = std::string(ORBELL_PRINT_PROGRAM) + " --model " + GetParam().name + " --machine " +
                          (dir_ / "machine").string() + " --tape 12mm --out " + stream.string() + " " +
                          picture.string() + " 2>&1";
    int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(stream, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  fs::path dir_;
};

TEST_P(DriverStream, PrintsTheDecodedLabelInOnePieceAndByteByByte) {
  std::vector<uint8_t> job = Spool(40, 30);
  decoder::DecodedStream decoded = decoder::DecodeStream(job, GetParam().decoder);
  ASSERT_TRUE(decoded.ok) << decoded.error;
  ASSERT_EQ(decoded.labels.size(), 1u);
  for (size_t piece : {job.size(), size_t{1}}) {
    sim::SimPrinter printer(GetParam().model);
    ASSERT_TRUE(printer.Act("load 12 mm tape"));
    size_t taken = 0;
    while (taken < job.size()) {
      size_t n = printer.Receive(std::span<const uint8_t>(job).subspan(taken, std::min(piece, job.size() - taken)));
      ASSERT_GT(n, 0u) << "stopped at byte " << taken;
      taken += n;
    }
    EXPECT_EQ(printer.streamError(), sim::StreamError::kNone);
    ASSERT_EQ(printer.labels().size(), 1u);
    const auto& lines = printer.labels()[0].lines;
    ASSERT_EQ(lines.size(), decoded.labels[0].lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].dots, decoded.labels[0].lines[i].dots) << i;
      EXPECT_EQ(lines[i].bits, decoded.labels[0].lines[i].bits) << i;
    }
    printer.StatusBlock();
    auto idle = printer.StatusBlock();
    EXPECT_EQ(idle[1], 0);
    EXPECT_EQ(idle[2], 0);
    EXPECT_EQ(idle[13], 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Models, DriverStream,
                         testing::Values(ModelCase{"A", sim::Model::kA, decoder::PrinterModel::kA},
                                         ModelCase{"B", sim::Model::kB, decoder::PrinterModel::kB}),
                         [](const auto& info) { return std::string("Model") + info.param.name; });

}  // namespace
