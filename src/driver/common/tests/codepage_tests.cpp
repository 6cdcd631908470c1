// Code page 932 for the printer's Japanese texts: every tape name of this model converts to the
// bytes Windows' CP932 gives, and a character without a code is reported where it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model_suite.h"
#include "driver/common/codepage_helpers.h"
#include "driver/common/model_tables.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

class MODEL_SUITE(CodePageTest) : public testkit::MachineTest {};

struct TapeText {
  int stringId;
  const char* text;      // UTF-8
  std::vector<uint8_t> sjis;
  int unprintableAt;     // index of the first character CP932 has no code for, -1 for none
};

// The names of both models' tape rows (model B uses the first six and 308, 310).
const TapeText kTapeTexts[] = {
    {301, "4mmテープ", {0x34, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {302, "6mmテープ", {0x36, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {303, "9mmテープ", {0x39, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {304, "12mmテープ", {0x31, 0x32, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {305, "18mmテープ", {0x31, 0x38, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {306, "24mmテープ", {0x32, 0x34, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {307, "36mmテープ", {0x33, 0x36, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {328, "50mmテープ", {0x35, 0x30, 0x6D, 0x6D, 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}, -1},
    {308, "24mm(ｹｰﾌﾞﾙ用)", {0x32, 0x34, 0x6D, 0x6D, 0x28, 0xB9, 0xB0, 0xCC, 0xDE, 0xD9, 0x97, 0x70, 0x29}, -1},
    {310, "24mm(ｲﾝﾃﾞｯｸｽ用)",
     {0x32, 0x34, 0x6D, 0x6D, 0x28, 0xB2, 0xDD, 0xC3, 0xDE, 0xAF, 0xB8, 0xBD, 0x97, 0x70, 0x29}, -1},
    {309, "36mm(ｹｰﾌﾞﾙ用)", {0x33, 0x36, 0x6D, 0x6D, 0x28, 0xB9, 0xB0, 0xCC, 0xDE, 0xD9, 0x97, 0x70, 0x29}, -1},
    {704, "PANDUIT 回転ﾗﾍﾞﾙ Ø4.1~5.6",
     {0x50, 0x41, 0x4E, 0x44, 0x55, 0x49, 0x54, 0x20, 0x89, 0xF1, 0x93, 0x5D, 0xD7, 0xCD, 0xDE, 0xD9, 0x20, 0x3F,
      0x34, 0x2E, 0x31, 0x7E, 0x35, 0x2E, 0x36},
     15},
    {705, "PANDUIT 回転ﾗﾍﾞﾙ Ø5.6~7.1",
     {0x50, 0x41, 0x4E, 0x44, 0x55, 0x49, 0x54, 0x20, 0x89, 0xF1, 0x93, 0x5D, 0xD7, 0xCD, 0xDE, 0xD9, 0x20, 0x3F,
      0x35, 0x2E, 0x36, 0x7E, 0x37, 0x2E, 0x31},
     15},
    {708, "PANDUIT ｾﾙﾌﾗﾐ Ø3.0~7.1",
     {0x50, 0x41, 0x4E, 0x44, 0x55, 0x49, 0x54, 0x20, 0xBE, 0xD9, 0xCC, 0xD7, 0xD0, 0x20, 0x3F, 0x33, 0x2E, 0x30,
      0x7E, 0x37, 0x2E, 0x31},
     14},
    {709, "PANDUIT ｾﾙﾌﾗﾐ Ø4.1~8.1",
     {0x50, 0x41, 0x4E, 0x44, 0x55, 0x49, 0x54, 0x20, 0xBE, 0xD9, 0xCC, 0xD7, 0xD0, 0x20, 0x3F, 0x34, 0x2E, 0x31,
      0x7E, 0x38, 0x2E, 0x31},
     14},
};

const TapeText* TextOf(int stringId) {
  for (const TapeText& t : kTapeTexts)
    if (t.stringId == stringId) return &t;
  return nullptr;
}

TEST_F(MODEL_SUITE(CodePageTest), EveryTapeNameOfTheModelConvertsToCp932) {
  for (int row = 0; row < GetTapeRowCount(); ++row) {
    const TapeText* t = TextOf(kTapeTable[row].stringId);
    ASSERT_NE(t, nullptr) << "row " << row;
    std::u16string wide = testkit::u16(t->text);
    char narrow[64];
    int n = WideToNarrow(kCodePageSjis, wide.c_str(), narrow, sizeof(narrow));
    std::vector<uint8_t> got(narrow, narrow + n);
    EXPECT_TRUE(testkit::BytesEqual(t->sjis, got)) << t->text;
    // And back: the code page's round trip, but for the character it has no code for.
    WCHAR back[64];
    NarrowToWide(kCodePageSjis, narrow, back, sizeof(back));
    std::u16string expected = wide;
    if (t->unprintableAt >= 0) expected[static_cast<size_t>(t->unprintableAt)] = u'?';
    EXPECT_EQ(std::u16string(back), expected) << t->text;
    int bad = -1;
    EXPECT_EQ(IsSjisPrintable(wide.c_str(), static_cast<int>(wide.size()), &bad), t->unprintableAt < 0) << t->text;
    if (t->unprintableAt >= 0) {
      EXPECT_EQ(bad, t->unprintableAt) << t->text;
    }
  }
}

TEST_F(MODEL_SUITE(CodePageTest), ShiftJisHelpers) {
  BYTE out[4] = {9, 9, 9, 9};
  EXPECT_EQ(WideCharToSjis(u'テ', out), 2);
  EXPECT_EQ(out[0], 0x83);
  EXPECT_EQ(out[1], 0x65);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(WideCharToSjis(u'ｹ', out), 1);
  EXPECT_EQ(out[0], 0xB9);
  EXPECT_EQ(out[1], 0);
  // A question mark in the text itself is printable; a start index skips what comes before it.
  std::u16string text = u"ab?Øc";
  int bad = -1;
  EXPECT_EQ(IsSjisPrintable(text.c_str(), 3, &bad), 1);
  EXPECT_EQ(IsSjisPrintable(text.c_str(), 5, &bad), 0);
  EXPECT_EQ(bad, 3);
  EXPECT_EQ(IsSjisPrintableFrom(text.c_str(), 4, 5, &bad), 1);
  struct Lead {
    BYTE b;
    int lead;
  } leads[] = {{0x80, 0}, {0x81, 1}, {0x9F, 1}, {0xA0, 0}, {0xDF, 0}, {0xE0, 1}, {0xFC, 1}, {0xFD, 0}};
  for (const Lead& l : leads) EXPECT_EQ(IsSjisLeadByte(l.b), l.lead) << int(l.b);
  struct Jis {
    UINT sjis, jis;
  } codes[] = {{0x889F, 0x3021}, {0x88A0, 0x3022}, {0x8140, 0x2121}, {0x829F, 0x2421}, {0x8365, 0x2546},
               {0xE040, 0x5F21}, {0x9FFC, 0x5E7E}};
  for (const Jis& c : codes) EXPECT_EQ(SjisToJis(c.sjis) & 0xFFFF, c.jis) << std::hex << c.sjis;
}

TEST_F(MODEL_SUITE(CodePageTest), UnitSeparatorScanStepsOverDoubleByteCharacters) {
  struct Case {
    std::vector<uint8_t> bytes;
    int n;
    int found;  // offset, -1 for none
  } cases[] = {
      {{0x41, 0x1F, 0x42}, 3, 1},
      {{0x83, 0x1F, 0x42}, 3, -1},  // 0x1F is the trail byte of a double-byte character
      {{0x83, 0x65, 0x1F}, 3, 2},
      {{0x41, 0x00, 0x1F}, 3, -1},  // the text ends at its zero byte
      {{0x41, 0x42, 0x1F}, 2, -1},  // at most n bytes
  };
  for (const Case& c : cases) {
    int offset = -1;
    int result = FindUnitSeparator(c.bytes.data(), c.n, &offset);
    EXPECT_EQ(result, c.found < 0 ? 1 : 0);
    if (c.found >= 0) {
      EXPECT_EQ(offset, c.found);
    }
  }
}

TEST_F(MODEL_SUITE(CodePageTest), ConversionsClearAndTerminateTheirBuffers) {
  char narrow[6];
  std::fill(std::begin(narrow), std::end(narrow), 'x');
  EXPECT_EQ(WideToNarrow(kCodePageSjis, u"abcdefgh", narrow, sizeof(narrow)), 5);
  EXPECT_STREQ(narrow, "abcde");
  EXPECT_EQ(WideToNarrowLatin(u"Ver8.10.00 \u20AC", narrow, sizeof(narrow)), 5);
  char euro[4];
  EXPECT_EQ(WideToNarrowLatin(u"\u20AC", euro, sizeof(euro)), 1);
  EXPECT_EQ(static_cast<uint8_t>(euro[0]), 0x80);
  WCHAR wide[4];
  std::fill(std::begin(wide), std::end(wide), u'x');
  EXPECT_EQ(NarrowToWide(kCodePageSjis, "\x83\x65\x81\x5B\x83\x76\x41", wide, sizeof(wide)), 3);
  EXPECT_EQ(std::u16string(wide), u"テープ");
  // -1: the machine's ANSI code page, 932 by default.
  EXPECT_EQ(NarrowToWide(kCodePageSystem, "\xB9", wide, sizeof(wide)), 1);
  EXPECT_EQ(wide[0], u'ｹ');
}

}  // namespace
