// The loaded tape as the monitor names it: the media code and width of every kind and width code of
// each model, and the used share of a long-tape cartridge.
#include <gtest/gtest.h>

#include "driver/common/model.h"
#include "langmon/tape_media.h"
#include "test_port.h"

namespace {

using lmtest::Block;
using lmtest::TestPort;
namespace st = status;

using MODEL_SUITE(LmTapeTable) = lmtest::LmTest;
using MODEL_SUITE(LongTapeLevel) = lmtest::LmTest;

// Put into the media output before the call. StatusToMedia leaves that output alone when it finds
// no media code, so a row that expects kNone passes only if nothing was written.
constexpr INT32 kUntouched = 12345;
constexpr INT32 kNone = kUntouched;

// One status block and what each model should make of it: media code and width in millimetres,
// first for A and then for B. The cartridge number is used on model A only.
struct MediaCase {
  const char* what;
  BYTE kind, width, sub, preCut;
  UINT16 cartridge;
  INT32 mediaA, mmA, mediaB, mmB;
};

class MODEL_SUITE(StatusToMediaTest) : public lmtest::LmParamTest<MediaCase> {};

LM_TEST_P(MODEL_SUITE(StatusToMediaTest), NamesTheTapeByKindThenWidth) {
  const MediaCase& c = GetParam();
  // StatusToMedia works on the raw status bytes, so no port is needed.
  std::vector<uint8_t> b =
      Block({{st::kTapeKind, c.kind}, {st::kWidthCode, c.width}, {st::kSubKind, c.sub}, {st::kPreCutFlags, c.preCut}});
  if (kModelA) {
    // The cartridge number is stored high byte first: 700 is 0x02BC, which puts 0x02 in byte 59
    // and 0xBC in byte 60.
    b[59] = BYTE(c.cartridge >> 8);
    b[60] = BYTE(c.cartridge);
  }
  // No row expects -7, so a row with width 0 proves that the function wrote the 0. The width is
  // written even when the media code is not.
  INT32 media = kUntouched, mm = -7;
  StatusToMedia(b.data(), &media, &mm);
  EXPECT_EQ(media, kModelA ? c.mediaA : c.mediaB) << c.what;
  EXPECT_EQ(mm, kModelA ? c.mmA : c.mmB) << c.what;
  // Either output may be left out.
  INT32 alone = kUntouched;
  // Leaving out the width must not change the media code. The call with both outputs null has no
  // result to compare; it only has to return.
  StatusToMedia(b.data(), &alone, nullptr);
  EXPECT_EQ(alone, media);
  StatusToMedia(b.data(), nullptr, nullptr);
}

// Each letter is a number code plus 0x50: 'Q' is 0x51 for 1 and '[' is 0x5B for 11. Model A gives
// both the same tape, model B knows only the number. The pre-cut flag 0x80 takes the media code
// from width 6 but leaves its 36 mm, and has no effect on 'V' or on kind 16. For kinds 99 and 102,
// model B falls back to 1562 or 1662 on a sub-kind it does not know, where model A gives no media.
const MediaCase kMediaCases[] = {
    // The general rule (kind 0).
    {"1", 0, 1, 0, 0, 0, 259, 6, 259, 6},
    {"Q", 0, 'Q', 0, 0, 0, 259, 6, kNone, 0},
    {"2", 0, 2, 0, 0, 0, 260, 9, 260, 9},
    {"R", 0, 'R', 0, 0, 0, 260, 9, kNone, 0},
    {"3", 0, 3, 0, 0, 0, 261, 12, 261, 12},
    {"S", 0, 'S', 0, 0, 0, 261, 12, kNone, 0},
    {"4", 0, 4, 0, 0, 0, 262, 18, 262, 18},
    {"T", 0, 'T', 0, 0, 0, 262, 18, kNone, 0},
    {"5", 0, 5, 0, 0, 0, 263, 24, 263, 24},
    {"U", 0, 'U', 0, 0, 0, 263, 24, kNone, 0},
    {"6", 0, 6, 0, 0, 0, 264, 36, 264, 36},
    {"6 with pre-cut labels", 0, 6, 0, 0x80, 0, kNone, 36, kNone, 36},
    {"V", 0, 'V', 0, 0, 0, 264, 36, kNone, 0},
    {"V with pre-cut labels", 0, 'V', 0, 0x80, 0, 264, 36, kNone, 0},
    {"7", 0, 7, 0, 0, 0, 309, 50, kNone, 0},
    {"W", 0, 'W', 0, 0, 0, 309, 50, kNone, 0},
    {"11", 0, 11, 0, 0, 0, 274, 4, 274, 4},
    {"[", 0, '[', 0, 0, 0, 274, 4, kNone, 0},
    {"17", 0, 17, 0, 0, 0, 275, 24, 275, 24},
    {"18", 0, 18, 0, 0, 0, 276, 36, 276, 36},
    {"no tape", 0, 0, 0, 0, 0, kNone, 0, kNone, 0},
    {"unknown cartridge", 0, 0xFF, 0, 0, 0, kNone, 0, kNone, 0},
    {"a code no tape has", 0, 9, 0, 0, 0, kNone, 0, kNone, 0},
    {"X", 0, 'X', 0, 0, 0, kNone, 0, kNone, 0},
    {"cleaning tape by its width", 0x90, 5, 0, 0, 0, 263, 24, 263, 24},
    // Cable and index tapes.
    {"kind 16, 5", 16, 5, 0, 0, 0, 275, 24, 275, 24},
    {"kind 16, 17", 16, 17, 0, 0, 0, 275, 24, 275, 24},
    {"kind 16, 6", 16, 6, 0, 0x80, 0, 276, 36, 276, 36},
    {"kind 16, 18", 16, 18, 0, 0, 0, 276, 36, 276, 36},
    {"kind 16, 3 by the general rule", 16, 3, 0, 0, 0, 261, 12, 261, 12},
    {"kind 17, 5", 17, 5, 0, 0, 0, 277, 24, 277, 24},
    {"kind 17, 17 by the general rule", 17, 17, 0, 0, 0, 275, 24, 275, 24},
    // Labels on long-tape bases by their sub-kind.
    {"kind 99, 0x8E", 99, 5, 0x8E, 0, 0, 1561, 24, 1562, 24},
    {"kind 99, 0x9E", 99, 5, 0x9E, 0, 0, 1560, 24, 1562, 24},
    {"kind 99, 5", 99, 5, 5, 0, 0, kNone, 24, 1560, 24},
    {"kind 99, 21", 99, 5, 21, 0, 0, kNone, 24, 1559, 24},
    {"kind 99, 49", 99, 5, 49, 0, 0, kNone, 24, 1561, 24},
    {"kind 99, other", 99, 5, 0, 0, 0, kNone, 24, 1562, 24},
    {"kind 102, 0xAE", 102, 5, 0xAE, 0, 0, 1661, 24, 1662, 24},
    {"kind 102, 0xBE", 102, 5, 0xBE, 0, 0, 1660, 24, 1662, 24},
    {"kind 102, 220", 102, 5, 220, 0, 0, kNone, 24, 1661, 24},
    {"kind 102, 236", 102, 5, 236, 0, 0, kNone, 24, 1660, 24},
    {"kind 102, 252", 102, 5, 252, 0, 0, kNone, 24, 1659, 24},
    {"kind 102, other", 102, 5, 1, 0, 0, kNone, 24, 1662, 24},
    // Cartridges by their identifier (model A).
    {"kind 151, 700", 151, 5, 0, 0, 0x02BC, 1561, 24, 263, 24},
    {"kind 151, 701", 151, 5, 0, 0, 701, 1661, 24, 263, 24},
    {"kind 151, other by the general rule", 151, 4, 0, 0, 702, 262, 18, 262, 18},
};
LM_INSTANTIATE(KindsAndWidths, MODEL_SUITE(StatusToMediaTest), ::testing::ValuesIn(kMediaCases));

TEST_F(MODEL_SUITE(LmTapeTable), HoldsTheModelsTapesWithTheirStringIds) {
#ifdef ORBELL_MODEL_A
  // Pairs of string id and paper code in table order, which the loop compares by position; 609
  // comes before 608.
  const INT32 ids[][2] = {{600, 274}, {601, 259},  {602, 260},  {603, 261},  {604, 262},
                          {605, 263}, {606, 264},  {627, 309},  {607, 275},  {609, 277},
                          {608, 276}, {704, 1560}, {705, 1561}, {708, 1660}, {709, 1661}};
#else
  const INT32 ids[][2] = {{600, 274}, {601, 259}, {602, 260}, {603, 261},
                          {604, 262}, {605, 263}, {607, 275}, {609, 277}};
#endif
  auto table = LmTapeTable();
  // One more than the list, for the closing row. This is an ASSERT because the loop below indexes
  // the table and must not run past a shorter one.
  ASSERT_EQ(table.size(), std::size(ids) + 1);
  for (size_t i = 0; i < std::size(ids); ++i) {
    EXPECT_EQ(table[i].stringId, ids[i][0]);
    EXPECT_EQ(table[i].paperCode, ids[i][1]);
    // Compares addresses, so the lookup has to return the table's own row, not a copy or another
    // row with the same code.
    EXPECT_EQ(FindLmTape(ids[i][1]), &table[i]);
  }
  EXPECT_EQ(table.back().stringId, 0);
  EXPECT_EQ(table.back().paperCode, -1);
  // The closing row's own code is -1, so the lookup must not take that row for a match. The next
  // check uses 1264, a code in neither model's table.
  EXPECT_EQ(FindLmTape(-1), nullptr);
  EXPECT_EQ(FindLmTape(264 + 1000), nullptr);
}

#ifdef ORBELL_MODEL_A
// The inputs of one level calculation. The two 32-bit totals are in different units: total2 is
// multiplied by 254 and divided by 10 before it is compared with used.
struct LevelCase {
  const char* what;
  INT32 media;
  UINT32 total, total2, used;  // 32-bit totals at 34, 38 and used at 42
  UINT16 cartTotal, cartUsed;  // 16-bit at 46 and 48
  int expect;
};

class MODEL_SUITE(LongTapeLevelTest) : public lmtest::LmParamTest<LevelCase> {};

// Writes v into four status bytes, highest first: 1000 at offset 34 gives 0, 0, 3 and 0xE8 in
// bytes 34 to 37.
void PutBe32(TestPort& port, int at, UINT32 v) {
  port.SetStatus({{at, BYTE(v >> 24)}, {at + 1, BYTE(v >> 16)}, {at + 2, BYTE(v >> 8)}, {at + 3, BYTE(v)}});
}

LM_TEST_P(MODEL_SUITE(LongTapeLevelTest), GivesTheBandOfTheUsedShare) {
  const LevelCase& c = GetParam();
  TestPort port;
  // The media code decides which counters are read. Code 1561 takes the 16-bit pair, so 95 of 100
  // gives 95 although the 32-bit pair says 0 of 1000. Code -1 takes the 32-bit pair, so 960 of
  // 1000 gives 95 although the 16-bit pair is 90 of 90.
  port->LoadedMedia = c.media;
  // An extended byte of 1 is what makes the level available; without it the answer is -1 whatever
  // the counters hold.
  port.SetStatus({{st::kExtended, 1},
                  {46, BYTE(c.cartTotal >> 8)},
                  {47, BYTE(c.cartTotal)},
                  {48, BYTE(c.cartUsed >> 8)},
                  {49, BYTE(c.cartUsed)}});
  PutBe32(port, 34, c.total);
  PutBe32(port, 38, c.total2);
  PutBe32(port, 42, c.used);
  EXPECT_EQ(LongTapeLevel(port.get()), c.expect) << c.what;
}

// The percentage is rounded down, then reduced to the start of its band: below 95 gives 0, 95 to
// 99 gives 95, 100 to 104 gives 100, and above that 105. So 949 of 1000 is 94 and gives 0. A zero
// total gives 105 instead of a division by zero. The large rows need 64-bit arithmetic: 42949673 x
// 100 is 4294967300, which would wrap to 4 in 32 bits and turn the expected 100 into 0.
const LevelCase kLevelCases[] = {
    {"unused", 263, 1000, 0, 0, 0, 0, 0},
    {"94 %", 263, 1000, 0, 949, 0, 0, 0},
    {"95 %", 263, 1000, 0, 950, 0, 0, 95},
    {"99 %", 263, 1000, 0, 999, 0, 0, 95},
    {"100 %", 263, 1000, 0, 1000, 0, 0, 100},
    {"104 %", 263, 1000, 0, 1049, 0, 0, 100},
    {"105 %", 263, 1000, 0, 1050, 0, 0, 105},
    {"second unit: 100 x 254 / 10 = 2540, 2540 used", 263, 0, 100, 2540, 0, 0, 100},
    {"second unit: 2413 of 2540 is 95 %", 263, 0, 100, 2413, 0, 0, 95},
    {"second unit: 2412 of 2540 is 94 %", 263, 0, 100, 2412, 0, 0, 0},
    {"both totals zero", 263, 0, 0, 0, 0, 0, 105},
    {"used x 100 past 32 bits", 263, 42949673, 0, 42949673, 0, 0, 100},
    {"second unit x 254 past 32 bits", 263, 0, 20000000, 508000000, 0, 0, 100},
    {"ratio beyond a signed 32-bit value", 263, 1, 0, 0xFFFFFFFF, 0, 0, 105},
    {"a media code the table lacks counts as plain tape", -1, 1000, 0, 960, 90, 90, 95},
    {"die-cut cartridge: 16-bit values", 1561, 1000, 0, 0, 100, 95, 95},
    {"die-cut cartridge: unused", 1660, 1000, 0, 1000, 100, 0, 0},
    {"die-cut cartridge: zero total", 1661, 1000, 0, 0, 0, 0, 105},
};
LM_INSTANTIATE(Bands, MODEL_SUITE(LongTapeLevelTest), ::testing::ValuesIn(kLevelCases));

// The total is set to 1000 so that -1 can only come from the absent block: with the block present,
// 0 used of 1000 would give 0.
TEST_F(MODEL_SUITE(LongTapeLevel), IsNoneWithoutAnExtendedBlock) {
  TestPort port;
  port->LoadedMedia = 263;
  PutBe32(port, 34, 1000);
  EXPECT_EQ(LongTapeLevel(port.get()), -1);
}
#else
TEST_F(MODEL_SUITE(LongTapeLevel), ModelBHasNoExtendedBlock) {
  TestPort port;
  port->LoadedMedia = 263;
  EXPECT_EQ(LongTapeLevel(port.get()), -1);
}
#endif

}  // namespace
