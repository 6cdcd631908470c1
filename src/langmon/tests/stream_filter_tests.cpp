// The walk over the print stream: what reaches the printer of each packet, the label index, and the
// packets that make a stream unusable.
#include <gtest/gtest.h>

#include <functional>
#include <string>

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
namespace st = status;

using MODEL_SUITE(StreamFilter) = lmtest::LmTest;

// No 16-bit dot count exceeds this, so raster lines pass uncut unless a test sets a smaller width.
constexpr DWORD kNoClip = 0xFFFF;

// Gives the walk the port fields it works from. The resolution is 300 for both models, so one
// expected label length serves both.
void Prepare(TestPort& port) {
  port->PrintableDots = kNoClip;
  port->Dpi = 300;
  port->LengthFromData = 1;
}

// One walk of FilterChunk; the output bytes.
Bytes Walk(TestPort& port, const Bytes& in, DWORD* consumed = nullptr) {
  // The walk writes to the port's own PacketBuffer and returns how much input it took, which can
  // be less than was given. The output is copied because a later walk on the same port uses that
  // buffer again.
  DWORD out = 0;
  DWORD used = FilterChunk(port.get(), in.data(), DWORD(in.size()), &out);
  if (consumed) *consumed = used;
  return Bytes(port->PacketBuffer, port->PacketBuffer + out);
}

// The override walk gets an output buffer from the caller and has to take its whole input; n is
// the length it wrote.
Bytes OverrideWalk(TestPort& port, const Bytes& in) {
  Bytes out(in.size() + 16, 0);
  DWORD n = 0;
  EXPECT_EQ(FilterPrintStream(port.get(), in.data(), DWORD(in.size()), out.data(), &n), in.size());
  out.resize(n);
  return out;
}

// A block of two lines cut to the printable width: dot count, bytes per line and the last byte.
TEST_F(MODEL_SUITE(StreamFilter), RasterLinesAreCutToThePrintableWidth) {
  // The kept width is the smaller of the two, and a line takes (kept + 7) / 8 bytes. 286 dots are
  // 35 whole bytes and 6 dots, so a cut line ends in 0xFC; 298 leave 2 dots, 0xC0. The last row is
  // already 286 wide, so nothing is cut and its last byte stays 0xFF.
  struct {
    uint16_t dots;
    DWORD printable;
    uint16_t keptDots;
    size_t lineBytes;
    uint8_t lastByte;
  } rows[] = {
      {512, 286, 286, 36, 0xFC},  // 24 mm at 360 dpi: (240 - 19 - 19) x 360 / 254
      {512, 298, 298, 38, 0xC0},
      {512, 288, 288, 36, 0xFF},  // a whole last byte needs no mask
      {200, 286, 200, 25, 0xFF},  // narrower lines pass as they are
      {286, 286, 286, 36, 0xFF},
  };
  for (const auto& r : rows) {
    TestPort port;
    Prepare(port);
    port->PrintableDots = r.printable;
    Bytes out = Walk(port, Raster(r.dots, 2));
    ASSERT_EQ(out.size(), 8 + 2 * r.lineBytes) << r.dots << " to " << r.printable;
    EXPECT_EQ(out[6] | (out[7] << 8), r.keptDots);
    EXPECT_EQ(out[5], 2);
    // Both lines are checked because a cut closes the gap between them: for 286 dots the second
    // line moves from byte 8 + 64 to byte 8 + 36.
    for (int line = 0; line < 2; ++line) {
      EXPECT_EQ(out[8 + line * r.lineBytes + r.lineBytes - 1], r.lastByte) << r.dots << " line " << line;
      EXPECT_EQ(out[8 + line * r.lineBytes], 0xFF);
    }
  }
}

TEST_F(MODEL_SUITE(StreamFilter), TheFirstWalkRewritesCutAndWinderPackets) {
  struct Row {
    const char* what;
    std::function<void(TestPort&)> setUp;
    Bytes in, outA, outB;
  };
  auto preCut36 = [](TestPort& p) { p.SetStatus({{st::kWidthCode, 6}, {st::kPreCutFlags, 0x80}}); };
  auto winder = [](TestPort& p) { p->WinderMode = 2; };
  auto nothing = [](TestPort&) {};
  Bytes cut = Packet('C', {2, 2, 5, 0});
  // The first two parameters go from 2, 2 to 3, 1 and the others stay, so the sum has to be made
  // anew: 0x43 + 3 + 1 + 5 = 0x4C.
  Bytes cutPreCut{0x1B, 0x7B, 0x07, 0x43, 0x03, 0x01, 0x05, 0x00, 0x4C, 0x7D};
  Bytes y = Packet('Y', {1}), z = Packet('Z', {0});
  // Each packet's parameter is flipped, Y from 1 to 0 and Z from 0 to 1, and the sum follows it.
  Bytes yWinder{0x1B, 0x7B, 0x04, 0x59, 0x00, 0x59, 0x7D}, zWinder{0x1B, 0x7B, 0x04, 0x5A, 0x01, 0x5B, 0x7D};
  // The cut packet changes only when width code 6, the pre-cut flag and a first parameter of 2
  // come together; the rows take these away one at a time. Likewise the winder packets change in
  // mode 2 but not in mode 1.
  Row rows[] = {
      {"pre-cut labels on 36 mm tape", preCut36, cut, cutPreCut, cutPreCut},
      {"pre-cut labels, half cut not 2", preCut36, Packet('C', {0, 2, 5, 0}), Packet('C', {0, 2, 5, 0}),
       Packet('C', {0, 2, 5, 0})},
      {"24 mm tape", [](TestPort& p) { p.SetStatus({{st::kWidthCode, 5}, {st::kPreCutFlags, 0x80}}); }, cut, cut, cut},
      {"36 mm tape without pre-cut labels", [](TestPort& p) { p.SetStatus({{st::kWidthCode, 6}}); }, cut, cut, cut},
      {"winder attached: Y", winder, y, yWinder, y},
      {"winder attached: Z", winder, z, zWinder, z},
      {"no winder: Y", nothing, y, y, y},
      {"one-label mode: Z", [](TestPort& p) { p->WinderMode = 1; }, z, z, z},
      {"d is dropped", nothing, Join({Packet('d', {1, 2}), Bytes{0x0C}}), Bytes{0x0C}, Bytes{0x0C}},
      {"other ESC sequences pass", nothing, Bytes{0x1B, 0x28, 0x0C, 0x1B, 0x1B, 0x7B, 0x03, 0x41, 0x41, 0x7D},
       Bytes{0x1B, 0x28, 0x0C, 0x1B, 0x1B, 0x7B, 0x03, 0x41, 0x41, 0x7D},
       Bytes{0x1B, 0x28, 0x0C, 0x1B, 0x1B, 0x7B, 0x03, 0x41, 0x41, 0x7D}},
  };
  for (const Row& r : rows) {
    TestPort port;
    Prepare(port);
    r.setUp(port);
    DWORD used = 0;
    EXPECT_EQ(Walk(port, r.in, &used), kModelA ? r.outA : r.outB) << r.what;
    // Counted in input bytes, so a dropped packet is used up although it adds nothing to the
    // output.
    EXPECT_EQ(used, r.in.size()) << r.what;
    EXPECT_EQ(port->DetailCode, 0u) << r.what;
  }
}

TEST_F(MODEL_SUITE(StreamFilter), TheOverrideWalkRewritesCutDensityAndMirror) {
  struct Row {
    const char* what;
    std::function<void(TestPort&)> setUp;
    Bytes in, out;
  };
  // A cut override of 2 clears all four parameters, leaving the sum at 0x43. The half-cut override
  // turns 2, 2 into 3, 1 but leaves a packet whose first parameter is 1. Density 3 turns 0x04 into
  // 0x08, with the sum 0x44 + 8 = 0x4C. The mirror row's blank line looks the same either way
  // round, so it shows just that the packets around a raster block survive.
  Row rows[] = {
      {"cut override 2", [](TestPort& p) { p->CutOverride = 1, p->CutOverrideValue = 2; }, Packet('C', {2, 2, 5, 0}),
       Bytes{0x1B, 0x7B, 0x07, 0x43, 0, 0, 0, 0, 0x43, 0x7D}},
      {"half-cut override 1", [](TestPort& p) { p->HalfCutOverride = 1, p->HalfCutOverrideValue = 1; },
       Packet('C', {2, 2, 0, 0}), Bytes{0x1B, 0x7B, 0x07, 0x43, 3, 1, 0, 0, 0x47, 0x7D}},
      {"half-cut override, no half cut asked", [](TestPort& p) { p->HalfCutOverride = 1, p->HalfCutOverrideValue = 1; },
       Packet('C', {1, 2, 0, 0}), Packet('C', {1, 2, 0, 0})},
      {"density override 3", [](TestPort& p) { p->DensityOverride = 1, p->DensityOverrideValue = 3; },
       Packet('D', {0x04}), Bytes{0x1B, 0x7B, 0x04, 0x44, 0x08, 0x4C, 0x7D}},
      {"a density packet of another size stays", [](TestPort& p) { p->DensityOverride = 1, p->DensityOverrideValue = 3; },
       Packet('D', {0x04, 0x01}), Packet('D', {0x04, 0x01})},
      {"mirror override", [](TestPort& p) { p->MirrorOverride = 1; }, Join({Raster(16, 1, 0), Label(100)}),
       Join({Raster(16, 1, 0), Label(100)})},
      {"no override: the job end and labels pass", [](TestPort&) {}, Join({Label(100), lmtest::kJobEnd}),
       Join({Label(100), lmtest::kJobEnd})},
  };
  for (const Row& r : rows) {
    TestPort port;
    Prepare(port);
    r.setUp(port);
    EXPECT_EQ(OverrideWalk(port, r.in), r.out) << r.what;
  }
  // Dots 0..3 of a 16-dot line become dots 12..15.
  TestPort port;
  Prepare(port);
  port->MirrorOverride = 1;
  // The second line has dots 0 and 15 set; mirrored they change places, so its bytes stay the
  // same.
  Bytes block{0x1B, 0x2E, 0, 0, 0, 2, 16, 0, 0xF0, 0x00, 0x80, 0x01};
  EXPECT_EQ(OverrideWalk(port, block), (Bytes{0x1B, 0x2E, 0, 0, 0, 2, 16, 0, 0x00, 0x0F, 0x80, 0x01}));
  // Cut to 12 dots first: dots 0..3 become dots 8..11, dot 15 is gone and dot 0 becomes dot 11.
  port->PrintableDots = 12;
  // Twelve dots still take two bytes a line, so the block keeps its length and only its dot count
  // changes. The cut has to come before the mirroring, or the wrong end of the line would be lost.
  EXPECT_EQ(OverrideWalk(port, block), (Bytes{0x1B, 0x2E, 0, 0, 0, 2, 12, 0, 0x00, 0xF0, 0x00, 0x10}));
}

TEST_F(MODEL_SUITE(StreamFilter), MalformedPacketsMakeTheStreamUnusable) {
  // Packet works out n as the parameter count plus 3 and adds a valid sum, so in those rows the
  // size or the command is the sole reason to refuse. In the last row a line is (65535 + 7) / 8 =
  // 8192 bytes; times 8 lines that is 65536, which is 0 in 16 bits and would pass for an empty
  // block.
  struct {
    const char* what;
    Bytes in;
  } rows[] = {
      {"C with n 6", Packet('C', {2, 2, 0})},
      {"C with n 3", Packet('C', {})},
      {"D with n 5", Packet('D', {4, 4})},
      {"Y with n 3", Packet('Y', {})},
      {"Z with n 5", Packet('Z', {1, 1})},
      {"L with n 6", Packet('L', {1, 0, 0})},
      {"L with n 8", Packet('L', {1, 0, 0, 0, 0})},
      {"m with n 3", Packet('m', {})},
      {"a second job header", Packet('{', {0x8B, 1, 2, 3})},
      {"a raster block longer than a carry", Raster(8192, 1)},
      {"a raster block whose 16-bit size wraps", Bytes{0x1B, 0x2E, 0, 0, 0, 8, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const auto& r : rows) {
    TestPort port;
    Prepare(port);
    // A good byte on either side shows where the walk stops: the first may be taken, the last must
    // not be.
    Bytes in = Join({Bytes{0x0C}, r.in, Bytes{0x0C}});
    DWORD used = 0;
    Walk(port, in, &used);
    EXPECT_EQ(port->DetailCode, kDetailBadStream) << r.what;
    EXPECT_LE(used, 1u) << r.what;  // nothing after the bad packet is taken
  }
}

TEST_F(MODEL_SUITE(StreamFilter), LabelsAreIndexedWhereTheirPacketIsCopied) {
  TestPort port;
  Prepare(port);
  port->PrintableDots = 286;
  // A 512-dot line (72 bytes) is cut to 44 bytes before the label: its entry points at 44 + 1.
  Bytes in = Join({Raster(512, 1), Bytes{0x0C}, Label(1181), Raster(100, 1), Bytes{0x0C}, Label(600)});
  Walk(port, in);
  ASSERT_EQ(port->IndexCount, 2u);
  EXPECT_EQ(port->PageOffsets[0], 45);
  // From the first label on: its packet of 10 bytes, the next block's header of 8 and line of 13,
  // and the form feed.
  EXPECT_EQ(port->PageOffsets[1], 45 + 10 + 8 + 13 + 1);
  EXPECT_EQ(port->LabelsPerCopy, 2u);
  EXPECT_EQ(port->LabelCounter, 2u);
  // 1181 dots at 300 dpi: (1181 x 254 / 300 + 5) / 10 = (999 + 5) / 10.
  EXPECT_EQ(port->LabelLengthMm, 100u);
}

TEST_F(MODEL_SUITE(StreamFilter), AWalkEndsBeforeTheThirtyThirdLabel) {
  TestPort port;
  Prepare(port);
  Bytes in;
  for (int i = 0; i < 40; ++i) in = Join({in, Label(10), Bytes{0x0C}});
  DWORD used = 0;
  Walk(port, in, &used);
  // A label with its form feed is 11 bytes, so all 40 make 440, far below the limit of one walk;
  // the full index is what ends it. The rest is left for the next walk, and this is no error.
  EXPECT_EQ(used, 32u * 11);
  EXPECT_EQ(port->IndexCount, 32u);
  EXPECT_EQ(port->PageOffsets[31], 31 * 11);
  EXPECT_EQ(port->DetailCode, 0u);
}

TEST_F(MODEL_SUITE(StreamFilter), AWalkStopsAtAPacketTheDataEndsIn) {
  Bytes label = Label(100);
  // Every split is tried, from a lone ESC to a packet that lacks just its closing byte. The
  // incomplete packet is neither copied nor counted as used, so the caller can offer it again with
  // more data.
  for (size_t cut = 1; cut < label.size(); ++cut) {
    TestPort port;
    Prepare(port);
    Bytes in = Join({Bytes{0x0C, 0x0C}, Bytes(label.begin(), label.begin() + long(cut))});
    DWORD used = 0;
    EXPECT_EQ(Walk(port, in, &used), (Bytes{0x0C, 0x0C})) << cut;
    EXPECT_EQ(used, 2u) << cut;
  }
  TestPort port;
  Prepare(port);
  // Plain bytes without an ESC, so no packet boundary affects where the walk stops.
  Bytes big(5000, 0x41);
  DWORD used = 0;
  Walk(port, big, &used);
  EXPECT_EQ(used, 4096u);  // one walk takes at most 4096 bytes
}

TEST_F(MODEL_SUITE(StreamFilter), TheMarkPacketAndTheJobEndAreNoted) {
  TestPort port;
  Prepare(port);
  Walk(port, Join({Packet('m', {0x00, 0x00}), Bytes{0x0C}}));
  EXPECT_EQ(port->MarkFlag, 0u);
  // The same port goes on from the walk above, where the zero parameter left the flag at 0. The
  // label comes before the job end, which is what makes that end acceptable.
  Walk(port, Join({Packet('m', {0x02, 0x00}), Label(10), lmtest::kJobEnd}));
  EXPECT_EQ(port->MarkFlag, 1u);
  EXPECT_EQ(port->JobEndSeen, 1u);
  // A job that ends without a label has nothing to print.
  TestPort empty;
  // A fresh port is needed, because the label counted on the first one would make this job end
  // valid.
  Prepare(empty);
  Walk(empty, Join({Bytes{0x0C}, lmtest::kJobEnd}));
  EXPECT_EQ(empty->JobEndSeen, 0u);
  EXPECT_EQ(empty->DetailCode, kDetailBadStream);
}

}  // namespace
