// The tape picture: line n of the job is column n, dot k of a line is row (dots - 1 - k), and one cut
// mark column separates labels.
#include <gtest/gtest.h>

#include "tape_image.h"

namespace {

decoder::RasterLine Line(std::initializer_list<int> dots) {
  decoder::RasterLine line;
  line.dots = 16;
  line.bits.assign(2, 0);
  for (int k : dots) line.bits[k / 8] |= static_cast<uint8_t>(0x80 >> (k % 8));
  return line;
}

TEST(TapeImageTests, LinesBecomeColumnsAndLabelsAreSeparated) {
  decoder::DecodedStream job;
  job.labels.resize(2);
  job.labels[0].lines = {Line({0}), Line({15})};
  job.labels[1].lines = {Line({3, 4})};
  tape_image::GreyImage image = tape_image::RenderTape(job);
  ASSERT_EQ(image.width, 4);
  ASSERT_EQ(image.height, 16);
  EXPECT_EQ(image.At(0, 15), tape_image::kInk);  // dot 0 at the bottom edge
  EXPECT_EQ(image.At(0, 0), tape_image::kTape);
  EXPECT_EQ(image.At(1, 0), tape_image::kInk);
  EXPECT_EQ(image.At(2, 0), tape_image::kCutMark);
  EXPECT_EQ(image.At(3, 12), tape_image::kInk);
  EXPECT_EQ(image.At(3, 11), tape_image::kInk);
  EXPECT_EQ(image.At(3, 10), tape_image::kTape);
}

TEST(TapeImageTests, AJobWithoutLinesWritesNoFile) {
  std::string error;
  EXPECT_FALSE(tape_image::WritePng(tape_image::RenderTape({}), testing::TempDir() + "/none.png", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
