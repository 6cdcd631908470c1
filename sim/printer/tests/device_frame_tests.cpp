// The device channel's frames: read back from any pieces, malformed headers refused for good.
#include <gtest/gtest.h>

#include "printer/device_frame.h"

namespace {

using Bytes = std::vector<uint8_t>;

TEST(DeviceFrame, ReadBackFromSingleBytes) {
  Bytes stream = sim::EncodeFrame('W', Bytes{1, 2, 3});
  EXPECT_EQ(stream, (Bytes{'W', 0, 0, 0, 3, 0, 0, 0, 1, 2, 3}));
  Bytes empty = sim::EncodeFrame('L', Bytes{});
  stream.insert(stream.end(), empty.begin(), empty.end());
  sim::FrameReader reader;
  std::vector<sim::Frame> frames;
  for (uint8_t b : stream) {
    reader.Push(std::span(&b, 1));
    sim::Frame f;
    while (reader.Next(&f) == sim::FrameReader::Result::kFrame) frames.push_back(f);
  }
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].kind, 'W');
  EXPECT_EQ(frames[0].payload, (Bytes{1, 2, 3}));
  EXPECT_EQ(frames[1].kind, 'L');
  EXPECT_TRUE(frames[1].payload.empty());
}

TEST(DeviceFrame, PayloadLimitAndReservedBytes) {
  struct Case {
    Bytes header;
    sim::FrameReader::Result result;
  } cases[] = {
      {{'W', 0, 0, 0, 0x00, 0x00, 0x01, 0x00}, sim::FrameReader::Result::kNeedMore},  // 65536: allowed
      {{'W', 0, 0, 0, 0x01, 0x00, 0x01, 0x00}, sim::FrameReader::Result::kBad},       // 65537
      {{'W', 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, sim::FrameReader::Result::kBad},
      {{'W', 0, 1, 0, 0, 0, 0, 0}, sim::FrameReader::Result::kBad},
  };
  for (const Case& c : cases) {
    sim::FrameReader reader;
    reader.Push(c.header);
    sim::Frame f;
    EXPECT_EQ(reader.Next(&f), c.result);
    reader.Push(sim::EncodeFrame('L', Bytes{}));
    if (c.result == sim::FrameReader::Result::kBad) {
      EXPECT_EQ(reader.Next(&f), sim::FrameReader::Result::kBad) << "stays bad";
    }
  }
  uint32_t v = 0;
  EXPECT_TRUE(sim::ReadDword(sim::DwordPayload(0x01020304), &v));
  EXPECT_EQ(v, 0x01020304u);
  EXPECT_FALSE(sim::ReadDword(Bytes{1, 2, 3}, &v));
}

}  // namespace
