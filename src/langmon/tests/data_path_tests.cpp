// The pieces of the data path around the walk: mirrored lines, the page count, the header taken in
// pieces and the path blocks behind it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "driver/common/model.h"
#include "langmon/data_path.h"
#include "stream_bytes.h"
#include "test_port.h"

namespace {

using lmtest::Bytes;
using lmtest::Join;
using lmtest::Label;
using lmtest::Packet;
using lmtest::Raster;
using lmtest::TestPort;

using MODEL_SUITE(DataPath) = lmtest::LmTest;

// Dots count from the high bit of each byte: dot 0 is 0x80 of byte 0, dot 11 is 0x10 of byte 1.
bool Dot(const Bytes& line, int i) { return line[size_t(i / 8)] & (0x80 >> (i % 8)); }

// The line as the definition reads: dot P = input dot (dots - 1 - (P - s)) from s on, the rest blank.
Bytes MirroredByDefinition(const Bytes& in, int dots, int s) {
  Bytes out(in.size(), 0);
  for (int p = s; p < int(in.size()) * 8; ++p) {
    // With 12 dots and no shift, output dot 11 reads input dot 0. Past the last mirrored dot the
    // index turns negative and the output stays blank.
    int from = dots - 1 - (p - s);
    if (from >= 0 && Dot(in, from)) out[size_t(p / 8)] |= uint8_t(0x80 >> (p % 8));
  }
  return out;
}

void SetHeaderDpi(TestPort& port, uint16_t dpi) {
  // The resolution is stored low byte first: 300 is 0x012C, so byte 9 gets 0x2C and byte 10 gets
  // 0x01.
  port->JobHeader[9] = uint8_t(dpi);
  port->JobHeader[10] = uint8_t(dpi >> 8);
}

TEST_F(MODEL_SUITE(DataPath), MirroredLinesStartAtTheCableShift) {
  // Each row pairs an input line with the bytes expected after mirroring. In the 5-dot row 0xA0
  // sets dots 0 and 2, which move to dots 4 and 2, giving 0x28.
  struct {
    const char* what;
    INT32 paper;
    uint16_t dpi;
    DWORD dots;
    Bytes in, out;
  } rows[] = {
      {"10 dots", 263, 300, 10, {0xC0, 0x00}, {0x00, 0xC0}},
      {"12 dots: dot 0 becomes dot 11", 263, 300, 12, {0x80, 0x00}, {0x00, 0x10}},
      {"the unused end bits are not dots", 263, 300, 12, {0x00, 0x0F}, {0x00, 0x00}},
      {"5 dots, less than a byte", 263, 300, 5, {0xA0}, {0x28}},
      {"129 dots: the first and last dots change places", 263, 300, 129,
       [] { Bytes b(17, 0); b[0] = 0x80; b[1] = 0x01; return b; }(),
       [] { Bytes b(17, 0); b[16] = 0x80; b[14] = 0x40; return b; }()},
      // 36 mm cable tape at 300 dpi: 213 x 300 / 254 = 251; dot 319 becomes dot 251, dot 251 dot 319.
      {"36 mm cable tape", 276, 300, 320, [] { Bytes b(40, 0); b[39] = 0x01; b[31] = 0x10; return b; }(),
       [] { Bytes b(40, 0); b[31] = 0x10; b[39] = 0x01; return b; }()},
      {"36 mm cable tape: dots past the line are lost", 276, 300, 320, [] { Bytes b(40, 0); b[31] = 0x20; return b; }(),
       Bytes(40, 0)},
      // 24 mm cable tape: 151 x 300 / 254 = 178 dots, past a 16-dot line.
      {"24 mm cable tape, short line", 275, 300, 16, {0xFF, 0xFF}, {0x00, 0x00}},
      // 184 dots: dot 183 becomes dot 178, dot 178 dot 183, dot 177 falls past the line.
      {"24 mm cable tape, line just past the shift", 275, 300, 184, [] { Bytes b(23, 0); b[22] = 0x61; return b; }(),
       [] { Bytes b(23, 0); b[22] = 0x21; return b; }()},
  };
  for (const auto& r : rows) {
    // A new port for each row keeps the paper code and resolution of one row out of the next.
    TestPort port;
    port->PaperCode = r.paper;
    SetHeaderDpi(port, r.dpi);
    // MirrorLine works in place, so it gets a copy and the row keeps its input.
    Bytes line = r.in;
    MirrorLine(port.get(), line.data(), r.dots);
    EXPECT_EQ(line, r.out) << r.what;
  }
  TestPort port;
  SetHeaderDpi(port, 300);
  // The offsets depend on the header's resolution alone: this port has no paper code set, and both
  // values are still expected.
  EXPECT_EQ(CableOffset24(port.get()), 178u);
  EXPECT_EQ(CableOffset36(port.get()), 251u);
}

TEST_F(MODEL_SUITE(DataPath), MirroredLinesMatchTheirDefinition) {
  // The fixed seed repeats the same lines on each run, so a failure can be reproduced.
  std::mt19937 random(17);
  for (INT32 paper : {263, 275, 276}) {
    for (int round = 0; round < 40; ++round) {
      TestPort port;
      port->PaperCode = paper;
      // Resolutions run from 100 to 499 and lines from 1 to 600 dots, which includes lines shorter
      // than the cable shift.
      uint16_t dpi = uint16_t(100 + random() % 400);
      SetHeaderDpi(port, dpi);
      int dots = 1 + int(random() % 600);
      // Rounded up to whole bytes: 13 dots take 2. The random fill also sets the unused end bits,
      // which must not turn up in the mirrored line.
      Bytes in(size_t((dots + 7) / 8));
      for (auto& b : in) b = uint8_t(random());
      // The integer division has to round down as in the fixed rows, or the shift would be one dot
      // off.
      int s = paper == 275 ? 151 * dpi / 254 : paper == 276 ? 213 * dpi / 254 : 0;
      Bytes line = in;
      MirrorLine(port.get(), line.data(), DWORD(dots));
      ASSERT_EQ(line, MirroredByDefinition(in, dots, s)) << paper << " " << dpi << " dpi, " << dots << " dots";
    }
  }
}

TEST_F(MODEL_SUITE(DataPath), PagesAreTheFormFeedsOutsidePackets) {
  // Form-feed bytes inside a packet and inside raster lines are not pages; one after a lone ESC is.
  Bytes stream = Join({Packet('D', {0x0C}), Raster(16, 2, 0x0C), Bytes{0x0C}, Label(0x0C0C), Bytes{0x0C, 0x1B},
                       Bytes{0x0C}, Raster(24, 1, 0x0C), Bytes{0x0C}, lmtest::kJobEnd});
  // Cutting at every position, both ends included, shows that the counter keeps its place in a
  // packet or raster line between calls. A cut at either end makes one of the two calls empty.
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    TestPort port;
    CountPages(port.get(), stream.data(), DWORD(cut));
    CountPages(port.get(), stream.data() + cut, DWORD(stream.size() - cut));
    // The four are the form feeds after the first raster block, after the label, after the lone
    // ESC and after the second raster block.
    EXPECT_EQ(port->PagesSent, 4u) << "cut at " << cut;
    EXPECT_EQ(port->PagesSentPeak, 4u) << "cut at " << cut;
  }
  TestPort port;
  port->PagesSent = 1;
  port->PagesSentPeak = 4;  // a resend counts again from its first label
  CountPages(port.get(), stream.data(), DWORD(stream.size()));
  // Four pages on top of 1 make 5. The peak of 4 moves only when the count passes it, so it ends
  // at 5 and not at 8.
  EXPECT_EQ(port->PagesSent, 5u);
  EXPECT_EQ(port->PagesSentPeak, 5u);
  ResetProgress(port.get());
  EXPECT_EQ(port->PagesSent, 0u);
  EXPECT_EQ(port->PagesSentPeak, 0u);
}

TEST_F(MODEL_SUITE(DataPath), TheHeaderIsTakenAsItComes) {
  TestPort port;
  Bytes stream = Join({lmtest::JobHeader(), Bytes(310, 0x0C)});
  DWORD written = 0;
  ParseJobHeader(port.get(), stream.data(), 1000, &written);
  EXPECT_EQ(written, 1000u);
  ParseJobHeader(port.get(), stream.data() + 1000, 1000, &written);
  EXPECT_EQ(written, 1000u);
  // 2000 bytes are not yet a whole header, so the flag must still be clear.
  EXPECT_EQ(port->HeaderParsed, 0u);
  ParseJobHeader(port.get(), stream.data() + 2000, 500, &written);
  // Only the rest of the header is taken from the last piece: 2190 bytes in all on model A, 2187
  // on the other. The bytes behind it are left to the caller.
  EXPECT_EQ(written, kModelA ? 190u : 187u);
  EXPECT_EQ(port->HeaderParsed, 1u);
}

// Each announced block follows the header in its order; the bytes the header announces are taken whole.
TEST_F(MODEL_SUITE(DataPath), PathBlocksAreTheOnesTheEscapeFlagsAnnounce) {
  // The flag bits add up: 0x01 announces a preview block of 524 bytes, 0x02 or 0x10000 a result
  // log of 520 and 0x10 an error log of 524. So 0x13 needs 1568 bytes, and 0x48 announces none.
  struct {
    DWORD flags;
    DWORD bytes;
    bool preview, result, error;
  } rows[] = {
      {0x11, 1048, true, false, true},  {0x10000, 520, false, true, false}, {0x02, 520, false, true, false},
      {0x10, 524, false, false, true},  {0x13, 1568, true, true, true},     {0x48, 0, false, false, false},
  };
  for (const auto& r : rows) {
    TestPort port;
    port->EscapeFlags = r.flags;
    port->PathBlockBytes = r.bytes;
    Bytes blocks(r.bytes, 0);
    size_t at = 0;
    // Writes one character only; the zeros already in the buffer terminate the path. The offset is
    // 4 where a four-byte field precedes the path and 0 for the result log.
    auto path = [&](size_t offset, char16_t first) {
      std::memcpy(blocks.data() + at + offset, &first, 2);
    };
    // The comma keeps both steps under the condition. The path has to be written before the
    // position moves on to the next block.
    if (r.preview) path(4, u'P'), at += 524;
    if (r.result) path(0, u'R'), at += 520;
    // The 1 goes into the field ahead of the path and is read back below as showMessages.
    if (r.error) path(4, u'E'), blocks[at] = 1, at += 524;
    DWORD written = 0;
    // One byte short must leave the blocks incomplete. The row without blocks is skipped, because
    // 0 - 1 would wrap to the largest DWORD.
    if (r.bytes > 1) {
      EXPECT_TRUE(CollectPathBlocks(port.get(), blocks.data(), r.bytes - 1, &written));
      EXPECT_EQ(port->BlocksComplete, 0u) << std::hex << r.flags;
    }
    // Each call reports its own count in written, so the first one is saved before the second call
    // replaces it.
    DWORD first = written;
    // The length offered is ten bytes more than was announced. The sum below shows that collecting
    // stops at PathBlockBytes and takes none of the ten.
    EXPECT_TRUE(CollectPathBlocks(port.get(), blocks.data() + first, DWORD(blocks.size() - first) + 10, &written));
    EXPECT_EQ(first + written, r.bytes) << std::hex << r.flags;
    EXPECT_EQ(port->BlocksComplete, 1u);
    EXPECT_EQ(port->DetailCode, 0u) << std::hex << r.flags;
    EXPECT_EQ(port->PreviewBlock.path[0], r.preview ? u'P' : 0);
    EXPECT_EQ(port->ResultLogBlock.path[0], r.result ? u'R' : 0);
    EXPECT_EQ(port->ErrorLogBlock.path[0], r.error ? u'E' : 0);
    EXPECT_EQ(port->ErrorLogBlock.showMessages, r.error ? 1u : 0u);
    // Expected of every row, with or without an error-log block.
    EXPECT_FALSE(ErrorLogSilent(port.get()));
    FreePathBlocks(port.get());
  }
}

TEST_F(MODEL_SUITE(DataPath), ShortOrUnterminatedPathBlocksMakeTheStreamUnusable) {
  struct {
    const char* what;
    DWORD flags, bytes;
    // The offset also selects the layout: 0 is a result log, whose path starts at once, and any
    // other offset is taken as an error log with four bytes ahead of its path.
    size_t unterminated;  // a block offset whose path has no terminator, or SIZE_MAX
  } rows[] = {
      {"preview and error log in 524 bytes", 0x11, 524, SIZE_MAX},
      {"a result log in 519 bytes", 0x02, 519, SIZE_MAX},
      {"an unterminated result-log path", 0x02, 520, 0},
      {"an unterminated error-log path", 0x12, 1044, 520},
  };
  for (const auto& r : rows) {
    TestPort port;
    port->EscapeFlags = r.flags;
    port->PathBlockBytes = r.bytes;
    Bytes blocks(r.bytes, 0);
    // Fills the path up to the end of the buffer so that no terminator is left. For offset 520 the
    // fill starts at 524 and spares the leading field.
    if (r.unterminated != SIZE_MAX)
      for (size_t i = r.unterminated + (r.unterminated ? 4 : 0); i < blocks.size(); ++i) blocks[i] = 0x41;
    DWORD written = 0;
    // The return value is not tested here; the failure is expected in DetailCode.
    CollectPathBlocks(port.get(), blocks.data(), DWORD(blocks.size()), &written);
    EXPECT_EQ(port->DetailCode, kDetailBadStream) << r.what;
    // In the third row this shows that the unterminated path, which begins with 0x41, was not
    // kept. In the last row the result log itself is well formed but empty.
    EXPECT_EQ(port->ResultLogBlock.path[0], 0) << r.what;
    FreePathBlocks(port.get());
  }
}

}  // namespace
