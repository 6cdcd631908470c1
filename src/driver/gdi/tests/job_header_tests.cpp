// The job header and setting packets, read back from the spool job by the independent decoder and
// compared with the header table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <utility>

#include "driver/common/model_tables.h"
#include "driver/gdi/job_header.h"
#include "gdi_test_support.h"
#include "testkit/strings.h"

namespace {

using testkit::CommandPacket;
using testkit::DecodedStream;

class MODEL_SUITE(JobHeader) : public gditest::PdevTest {
 protected:
  DecodedStream Send() {
    OpenJob();
    SendJobHeader(pdev_.get());
    bytes_ = FinishJob();
    DecodedStream s = testkit::DecodeStream(bytes_, kTestModel);
    EXPECT_TRUE(s.error.empty()) << s.error;
    EXPECT_TRUE(s.header.checksumOk);
    return s;
  }
  static const CommandPacket* Find(const DecodedStream& s, char command) {
    for (const auto& p : s.settings)
      if (p.command == static_cast<uint8_t>(command)) return &p;
    return nullptr;
  }
  static std::vector<uint8_t> Params(const DecodedStream& s, char command) {
    const CommandPacket* p = Find(s, command);
    EXPECT_TRUE(p) << command;
    return p ? p->params : std::vector<uint8_t>{};
  }
  void Mark() { dm_->appMarker = 0x03030303; }
  std::vector<uint8_t> bytes_;
};

// The whole header of the default DEVMODE, built here from the header table.
std::vector<uint8_t> GoldenDefaultHeader(BYTE usageLog) {
  const size_t size = kModelA ? 2190 : 2187;
  std::vector<uint8_t> h(size, 0);
  auto put16 = [&](size_t at, int v) { h[at] = static_cast<uint8_t>(v); h[at + 1] = static_cast<uint8_t>(v >> 8); };
  h[0] = 0x1B; h[1] = 0x7B; h[2] = kModelA ? 0x8B : 0x88; h[3] = 0x7B;
  h[6] = 'S'; h[7] = 'T';
  h[8] = 18;                 // tape 262: 18 mm
  put16(9, kModelDpi);
  put16(11, 1);              // copies
  h[13] = 1;                 // tape-width confirmation on by default
  h[14] = 1;                 // its per-user value
  h[19] = 2;                 // landscape
  put16(20, 1060);           // custom length 10600 (0.1 mm)
  put16(23, 262);
  h[25] = 1;                 // cut at the end
  h[32] = usageLog;
  const char16_t other[] = u"Other";
  for (int i = 0; i < 5; ++i) put16(33 + 2 * i, other[i]);
  put16(97, u'1');
  h[2178] = 1;               // settings confirmation
  h[2179] = 1;               // high speed
  h[2183] = 10;              // density 0
  if (kModelA) h[2187] = 1;  // label winder order
  uint8_t sum = 0x7B;
  for (size_t i = 4; i < size - 2; ++i) sum = static_cast<uint8_t>(sum + h[i]);
  h[size - 2] = sum;
  h[size - 1] = 0x7D;
  return h;
}

TEST_F(MODEL_SUITE(JobHeader), DefaultDevModeGivesTheGoldenHeaderAndPackets) {
  DecodedStream s = Send();
  std::vector<uint8_t> golden = GoldenDefaultHeader(static_cast<BYTE>(dm_->usageLogFlag));
  EXPECT_TRUE(testkit::BytesEqual(golden, s.header.bytes));
  EXPECT_EQ(s.header.appName, u"Other");
  EXPECT_EQ(s.header.appSubName, u"1");
  std::vector<uint8_t> packets = kModelA ? std::vector<uint8_t>{
      0x1B, 0x7B, 0x07, 0x43, 0x02, 0x02, 0x01, 0x01, 0x49, 0x7D,  // C: cut each label, half cut
      0x1B, 0x7B, 0x04, 0x58, 0x00, 0x58, 0x7D, 0x1B, 0x7B, 0x04, 0x59, 0x00, 0x59, 0x7D,
      0x1B, 0x7B, 0x04, 0x5A, 0x00, 0x5A, 0x7D, 0x1B, 0x7B, 0x04, 0x76, 0x00, 0x76, 0x7D,
      0x1B, 0x7B, 0x04, 0x44, 0x05, 0x49, 0x7D, 0x1B, 0x7B, 0x05, 0x6C, 0x05, 0x05, 0x76, 0x7D,
      0x1B, 0x7B, 0x04, 0x73, 0x00, 0x73, 0x7D, 0x1B, 0x7B, 0x05, 0x6F, 0x00, 0x00, 0x6F, 0x7D,
      0x1B, 0x7B, 0x03, 0x47, 0x47, 0x7D}
      : std::vector<uint8_t>{
      0x1B, 0x7B, 0x07, 0x43, 0x02, 0x02, 0x01, 0x01, 0x49, 0x7D,
      0x1B, 0x7B, 0x04, 0x58, 0x00, 0x58, 0x7D, 0x1B, 0x7B, 0x04, 0x44, 0x05, 0x49, 0x7D,
      0x1B, 0x7B, 0x04, 0x73, 0x00, 0x73, 0x7D, 0x1B, 0x7B, 0x04, 0x4E, 0x00, 0x4E, 0x7D,
      0x1B, 0x7B, 0x03, 0x47, 0x47, 0x7D};
  ASSERT_EQ(bytes_.size(), golden.size() + packets.size());
  EXPECT_TRUE(testkit::BytesEqual(packets, std::span<const uint8_t>(bytes_).subspan(golden.size())));
  EXPECT_EQ(pdev_->headerSent, 1);
}

TEST_F(MODEL_SUITE(JobHeader), CutCases) {
  struct Case { int cutIndex, halfCutIndex; DWORD escFlags; int cutOverride, halfOverride; std::vector<uint8_t> c; int cut, half; };
  const Case cases[] = {
      {2, 0, 0, 0, 0, {0, 0, 0, 0}, 2, 0},
      {0, 0, 0, 0, 0, {2, 2, 1, 1}, 0, 0},
      {0, 1, 0, 0, 0, {3, 1, 1, 1}, 0, 1},
      {1, 0, 0, 0, 0, {2, 0, 1, 1}, 1, 0},
      {1, 1, 0, 0, 0, {3, 0, 1, 1}, 1, 1},
      {0, 0, 0x4, 3, 2, {0, 0, 0, 0}, 2, 1},   // overrides: no cut, no half cut
      {2, 1, 0x4, 1, 1, {2, 2, 1, 1}, 0, 0},   // overrides: each label, half cut
      {2, 1, 0x4, 7, 9, {0, 0, 0, 0}, 2, 1},   // unknown override values keep the DEVMODE's
      {0, 0, 0x0, 3, 2, {2, 2, 1, 1}, 0, 0},   // overrides not in force
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    dm_->tapeCutIndex = c.cutIndex;
    dm_->halfCutIndex = c.halfCutIndex;
    pdev_->escapeData.flags = c.escFlags;
    pdev_->escapeData.cutOverride = c.cutOverride;
    pdev_->escapeData.halfCutOverride = c.halfOverride;
    DecodedStream s = Send();
    EXPECT_EQ(Params(s, 'C'), c.c) << c.cutIndex << " " << c.halfCutIndex << " " << c.escFlags;
    EXPECT_EQ(s.header.cut, c.cut);
    EXPECT_EQ(s.header.halfCut, c.half);
  }
}

TEST_F(MODEL_SUITE(JobHeader), ApplicationRefusingHalfCutAndDieCutLabels) {
  Mark();
  dm_->appHalfCutMode = 1;
  EXPECT_EQ(Params(Send(), 'C'), (std::vector<uint8_t>{3, 1, 1, 1}));
  if constexpr (kModelA) {
    TearDown();
    SetUp();
    dm_->dmPublic.dmPaperSize = 1560;
    dm_->customLength[FindTapeRow(1560)] = 500;
    DecodedStream s = Send();
    EXPECT_EQ(s.header.lengthMm, 9);  // the label's own 9.2 mm
    EXPECT_EQ(Params(s, 'C'), (std::vector<uint8_t>{3, 1, 1, 1}));
  }
}

TEST_F(MODEL_SUITE(JobHeader), LabelLengthRoundsToMillimetres) {
  for (int tenths : {1004, 1005, 100}) {
    TearDown();
    SetUp();
    dm_->customLength[FindTapeRow(262)] = tenths;
    EXPECT_EQ(Send().header.lengthMm, (tenths + 5) / 10) << tenths;
  }
  TearDown();
  SetUp();
  Mark();
  dm_->appLabelLength = 2345;
  DecodedStream s = Send();
  EXPECT_EQ(s.header.lengthMm, 235);
}

TEST_F(MODEL_SUITE(JobHeader), DensityAndMirror) {
  struct Case { int density, ovrFlags, ovr, mirrorIndex; int header, d, mirror; };
  const Case cases[] = {{-3, 0, 0, 0, 7, 2, 0}, {3, 0, 0, 1, 13, 8, 1}, {0, 1, -2, 2, 8, 3, 0}, {1, 0, -2, 5, 11, 6, 0}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    dm_->density = c.density;
    dm_->mirrorIndex = c.mirrorIndex;
    pdev_->escapeOverrides.flags = static_cast<DWORD>(c.ovrFlags);
    pdev_->escapeOverrides.density = c.ovr;
    DecodedStream s = Send();
    EXPECT_EQ(s.header.bytes[2183], c.header) << c.density;
    EXPECT_EQ(Params(s, 'D'), (std::vector<uint8_t>{static_cast<uint8_t>(c.d)}));
    EXPECT_EQ(s.header.mirror, c.mirror) << c.mirrorIndex;
  }
}

TEST_F(MODEL_SUITE(JobHeader), SpeedRules) {
  // {speedId, override flags, override, marked, appFlags} -> header byte, "s", speedId after.
  struct Case { INT32 id; DWORD ovrFlags; INT32 ovr; bool marked; DWORD appFlags; int header, s; INT32 after; };
  const std::vector<Case> cases = kModelA ? std::vector<Case>{
      {1114, 0, 0, false, 0, 1, 0, 1114}, {1155, 0, 0, false, 0, 3, 2, 1155}, {1113, 0, 0, false, 0, 2, 1, 1113},
      {1114, 8, 2, false, 0, 3, 2, 1155}, {1114, 8, 3, false, 0, 2, 1, 1113}, {1113, 8, 9, false, 0, 1, 0, 1114},
      {1114, 0, 0, true, 0x10, 3, 2, 1114}, {1114, 0, 0, true, 0x18, 2, 1, 1114},
      {1113, 0, 0, true, 0x18, 2, 1, 1113}, {1155, 0, 0, true, 0x08, 2, 1, 1155},
      {1114, 0, 0, false, 0x18, 1, 0, 1114}}
      : std::vector<Case>{
      {1114, 0, 0, false, 0, 1, 0, 1114}, {1155, 0, 0, false, 0, 2, 1, 1155}, {1113, 0, 0, false, 0, 2, 1, 1113},
      {1113, 8, 2, false, 0, 1, 0, 1114}, {1114, 8, 3, false, 0, 2, 1, 1113},
      {1114, 0, 0, true, 0x10, 1, 0, 1114}, {1114, 0, 0, true, 0x08, 2, 1, 1114}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    dm_->speedId = c.id;
    pdev_->escapeOverrides.flags = c.ovrFlags;
    pdev_->escapeOverrides.speed = c.ovr;
    if (c.marked) Mark();
    dm_->appFlags = c.appFlags;
    DecodedStream s = Send();
    EXPECT_EQ(s.header.speed, c.header) << c.id << " " << c.ovr << " " << c.appFlags;
    EXPECT_EQ(Params(s, 's'), (std::vector<uint8_t>{static_cast<uint8_t>(c.s)})) << c.id;
    EXPECT_EQ(dm_->speedId, c.after) << c.id;
  }
}

TEST_F(MODEL_SUITE(JobHeader), EscapeBlocksFollowTheHeaderInOrder) {
  struct Case { DWORD flags; int count; std::vector<size_t> sizes; };
  const Case cases[] = {{0, 0, {}}, {0x10000, 520, {520}}, {0x13, 1568, {524, 520, 524}}, {0x11, 1048, {524, 524}},
                        {0x10002, 520, {520}}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    pdev_->escapeData.flags = c.flags;
    std::memset(pdev_->escapeData.previewBlock, 0x11, 524);
    std::memset(pdev_->escapeData.resultLogBlock, 0x22, 520);
    std::memset(pdev_->escapeData.errorLogBlock, 0x33, 524);
    DecodedStream s = Send();
    EXPECT_EQ(s.header.escapeFlags, c.flags);
    EXPECT_EQ(s.header.blockBytes, c.count);
    ASSERT_EQ(s.blocks.size(), c.sizes.size()) << c.flags;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(s.blocks[i].size(), c.sizes[i]);
      uint8_t fill = c.sizes[i] == 520 ? 0x22 : (i == 0 && (c.flags & 1)) ? 0x11 : 0x33;
      EXPECT_EQ(s.blocks[i][0], fill) << c.flags << " " << i;
    }
  }
}

TEST_F(MODEL_SUITE(JobHeader), OverridesAndApplicationFields) {
  Mark();
  for (int i = 0; i < 32; ++i) dm_->appName[i] = static_cast<WCHAR>(u'A' + i % 26);
  dm_->appSubName[0] = u'Q';
  dm_->appBlock[0] = 0x5A;
  dm_->appBlock[2047] = 0xA5;
  dm_->appFlags = 0x04 | 0x20;
  dm_->appFlags2 = 0x7;
  dm_->confirmTapeWidth = 0;
  dm_->perUserValue = 77;
  pdev_->escapeData.flags = 0x8 | 0x20;
  pdev_->escapeData.tapeWidthConfirmOverride = 5;
  pdev_->escapeData.settingsConfirmOverride = 0;
  pdev_->escapeOverrides.flags = 0x10 | 0x02;
  pdev_->escapeOverrides.preview = 1;
  pdev_->escapeOverrides.flagByte = 0x101;
  DecodedStream s = Send();
  EXPECT_EQ(s.header.appName.size(), 32u);
  EXPECT_EQ(s.header.appSubName, u"Q");
  EXPECT_EQ(s.header.appBlock[0], 0x5A);
  EXPECT_EQ(s.header.appBlock[2047], 0xA5);
  EXPECT_EQ(s.header.tapeConfirm, 1);
  EXPECT_EQ(s.header.perUser, 77u);
  EXPECT_EQ(s.header.settingsConfirm, 0);
  EXPECT_EQ(s.header.preview, 1);
  EXPECT_EQ(s.header.flagByte, 0x01);
  EXPECT_EQ(s.header.autoCut, 1);
  EXPECT_TRUE(Find(s, 'y'));  // the flag-byte override asks for the settings to be kept
  if constexpr (kModelA) {
    EXPECT_EQ(Params(s, 'o'), (std::vector<uint8_t>{3, 0}));
  } else {
    EXPECT_EQ(Params(s, 'N'), (std::vector<uint8_t>{0}));  // appFlags bit 5 set
  }
}

// A 32-bit field of the private part by its offset (fields only model A has).
void SetAt(PRIVATE_DEVMODE* d, size_t offset, INT32 v) { std::memcpy(reinterpret_cast<BYTE*>(d) + offset, &v, 4); }

// One field each, with the packet frames and header bytes the tables give for it.
TEST_F(MODEL_SUITE(JobHeader), EachFieldReachesItsPacketAndHeaderByte) {
  using Frame = std::vector<uint8_t>;
  struct Case {
    const char* name;
    char only;  // 'A' or 'B' for one model's row, 0 for both
    std::function<void(PDEV*, PRIVATE_DEVMODE*)> set;
    std::vector<Frame> present;      // whole frames found among the setting packets
    std::vector<char> absent;        // commands not written
    std::vector<std::pair<size_t, uint8_t>> header;  // header offset, byte
  };
  const Frame y{0x1B, 0x7B, 0x03, 0x79, 0x79, 0x7D};
  const Case cases[] = {
      {"y from priorityFlags bit 0", 0, [](PDEV*, PRIVATE_DEVMODE* d) { d->priorityFlags = 0x01; }, {y}, {},
       {{2180, 0x01}}},
      {"y from priorityFlags bit 1", 0, [](PDEV*, PRIVATE_DEVMODE* d) { d->priorityFlags = 0x02; }, {y}, {},
       {{2180, 0x02}}},
      {"no y for priorityFlags bit 2", 0, [](PDEV*, PRIVATE_DEVMODE* d) { d->priorityFlags = 0x04; }, {}, {'y'},
       {{2180, 0x04}}},
      {"X from the continuous-index override", 0,
       [](PDEV* p, PRIVATE_DEVMODE* d) {
         d->halfCutContinuousIndex = 0;
         p->escapeOverrides.flags = 0x04;
         p->escapeOverrides.halfCutContinuousIndex = 1;
       },
       {{0x1B, 0x7B, 0x04, 0x58, 0x01, 0x59, 0x7D}}, {}, {}},
      {"X override back to joined", 0,
       [](PDEV* p, PRIVATE_DEVMODE* d) {
         d->halfCutContinuousIndex = 1;
         p->escapeOverrides.flags = 0x04;
         p->escapeOverrides.halfCutContinuousIndex = 0;
       },
       {{0x1B, 0x7B, 0x04, 0x58, 0x00, 0x58, 0x7D}}, {}, {}},
      {"Y and the catch-print byte", 'A', [](PDEV*, PRIVATE_DEVMODE* d) { SetAt(d, 2672, 1); /* catchPrintActive */ },
       {{0x1B, 0x7B, 0x04, 0x59, 0x01, 0x5A, 0x7D}}, {}, {{2185, 1}}},
      {"v", 'A', [](PDEV*, PRIVATE_DEVMODE* d) { SetAt(d, 2676, 1); /* detectHalfCutError */ },
       {{0x1B, 0x7B, 0x04, 0x76, 0x01, 0x77, 0x7D}}, {}, {}},
      {"l", 'A',
       [](PDEV*, PRIVATE_DEVMODE* d) {
         d->cutLabelShiftWidth = -5;
         d->cutLabelShiftLength = 5;
       },
       {{0x1B, 0x7B, 0x05, 0x6C, 0x00, 0x0A, 0x76, 0x7D}}, {}, {}},
      {"winder byte off", 'A', [](PDEV*, PRIVATE_DEVMODE* d) { SetAt(d, 2684, 0); /* reverseForWinder */ }, {}, {}, {{2187, 0}}},
      {"N for a marked DEVMODE without appFlags bit 5", 'B',
       [](PDEV*, PRIVATE_DEVMODE* d) {
         d->appMarker = 0x03030303;
         d->appFlags = 0;
       },
       {{0x1B, 0x7B, 0x04, 0x4E, 0x01, 0x4F, 0x7D}}, {}, {}},
      {"paper 277 marked", 0,
       [](PDEV*, PRIVATE_DEVMODE* d) {
         d->appMarker = 0x03030303;
         d->appLabelLength = 2345;
         d->appName[0] = u'L';
         d->appSubName[0] = u'7';
         d->dmPublic.dmPaperSize = 277;
       },
       {{0x1B, 0x7B, 0x07, 0x43, 0x02, 0x02, 0x01, 0x01, 0x49, 0x7D}}, {},
       {{8, 24}, {20, 235}, {21, 0}, {23, 0x15}, {24, 0x01}, {25, 0}, {33, 'L'}, {34, 0}, {35, 0}, {97, '7'}, {99, 0}}},
  };
  for (const Case& c : cases) {
    if (c.only && c.only != (kModelA ? 'A' : 'B')) continue;
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    c.set(pdev_.get(), dm_);
    DecodedStream s = Send();
    std::span<const uint8_t> packets = std::span<const uint8_t>(bytes_).subspan(s.header.bytes.size());
    for (const Frame& f : c.present)
      EXPECT_NE(std::search(packets.begin(), packets.end(), f.begin(), f.end()), packets.end())
          << "packet " << char(f[3]);
    for (char command : c.absent) EXPECT_FALSE(Find(s, command)) << command;
    for (auto [at, value] : c.header) EXPECT_EQ(s.header.bytes.at(at), value) << "header byte " << at;
  }
}

TEST_F(MODEL_SUITE(JobHeader), AutoCutByteIsZeroOrOne) {
  dm_->autoCutAtEnd = 0x102;
  EXPECT_EQ(Send().header.autoCut, 1);
  TearDown();
  SetUp();
  dm_->autoCutAtEnd = 0;
  EXPECT_EQ(Send().header.autoCut, 0);
}

TEST_F(MODEL_SUITE(JobHeader), SecondPageOfAJobWritesNothing) {
  OpenJob();
  pdev_->pagesOfJob = 2;
  SendJobHeader(pdev_.get());
  EXPECT_EQ(pdev_->headerSent, 0);
  EXPECT_TRUE(FinishJob().empty());
}

TEST_F(MODEL_SUITE(JobHeader), IndicesOutsideTheirTablesUseTheModelDefaults) {
  dm_->tapeCutIndex = 40;
  dm_->halfCutIndex = -3;
  dm_->resolutionIndex = 9;
  dm_->dmPublic.dmPaperSize = 9999;
  DecodedStream s = Send();
  EXPECT_EQ(s.header.cut, 0);
  EXPECT_EQ(s.header.halfCut, 0);
  EXPECT_EQ(s.header.dpi, kModelDpi);
  EXPECT_EQ(s.header.tapeWidthMm, 18);
}

}  // namespace
