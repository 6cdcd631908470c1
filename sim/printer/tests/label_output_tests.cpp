// What the printer printed, written as one PNG per label and a JSON log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "printer/label_output.h"
#include "test_stream.h"

namespace {

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LabelOutput, OnePngPerLabelAndTheLog) {
  sim::SimPrinter printer(sim::Model::kA);
  sim_test::Bytes job = sim_test::TwoLabelJob(sim::Model::kA);
  ASSERT_EQ(printer.Receive(job), job.size());
  auto folder = std::filesystem::temp_directory_path() /
                ("sim_printer_out_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 std::to_string(reinterpret_cast<uintptr_t>(&printer)));
  std::string error;
  ASSERT_TRUE(sim::WriteLabels(printer.labels(), folder.string(), &error)) << error;
  for (const char* name : {"label-001.png", "label-002.png"}) {
    std::string png = ReadText(folder / name);
    ASSERT_GE(png.size(), 24u) << name;
    EXPECT_EQ(png.substr(1, 3), "PNG");
  }
  // Width (IHDR at 16) is the lines in feed order, height the dots across: 3 x 64 and 2 x 48.
  std::string first = ReadText(folder / "label-001.png");
  EXPECT_EQ(static_cast<uint8_t>(first[19]), 3);
  EXPECT_EQ(static_cast<uint8_t>(first[23]), 64);
  EXPECT_EQ(ReadText(folder / "labels.json"),
            "[\n"
            "  {\"png\": \"label-001.png\", \"width\": 64, \"lines\": 3, \"cut\": true, \"halfCut\": true, "
            "\"density\": 2, \"speed\": 2, \"copy\": 1},\n"
            "  {\"png\": \"label-002.png\", \"width\": 48, \"lines\": 2, \"cut\": true, \"halfCut\": true, "
            "\"density\": 2, \"speed\": 2, \"copy\": 1}\n"
            "]\n");
  std::filesystem::remove_all(folder);
}

TEST(LabelOutput, AFolderThatCannotBeMadeIsAnError) {
  std::string error;
  EXPECT_FALSE(sim::WriteLabels({}, "/proc/no/such/folder", &error));
  EXPECT_NE(error.find("cannot create"), std::string::npos);
}

}  // namespace
