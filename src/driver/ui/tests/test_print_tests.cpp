// What the advanced page's test print decides on its own: which test labels a depth and a reported
// tape give, the fixed job header in front of each, and the framing of the stored labels.
#include <gtest/gtest.h>

#include <vector>

#include "driver/ui/test_print.h"

#if defined(ORBELL_MODEL_A)
namespace uitest {
namespace {

// Follows the two steps of the choice: TestPatternRow turns the reported status into a tape row,
// and SelectTestPatterns picks the labels of that row for the depth.
TEST(TestPrintPatterns, TheSlidersDepthAndTheTapeChooseTheLabels) {
  struct Case {
    // Depth 4 gives three labels, 1 and 7 give two each. The values 0 and 8 lie just outside that
    // range and give the same pair as 1.
    int depth;
    // Codes 1, 11, 81 and 91 lead to the 2001 series, 4 and 12 to the 2101 series. The codes 0 and
    // 255 lead to no labels at all.
    BYTE widthCode;
    std::vector<WORD> ids;
  } const cases[] = {
      {1, 1, {2001, 2002}},
      {4, 1, {2003, 2004, 2005}},
      {7, 1, {2006, 2007}},
      {1, 11, {2001, 2002}},
      {4, 11, {2003, 2004, 2005}},
      {7, 11, {2006, 2007}},
      {1, 4, {2101, 2102}},
      {4, 4, {2103, 2104, 2105}},
      {7, 4, {2106, 2107}},
      {1, 0, {}},
      {4, 0, {}},
      {7, 0, {}},
      {1, 255, {}},
      {4, 255, {}},
      {7, 255, {}},
      {4, 81, {2003, 2004, 2005}},
      {4, 91, {2003, 2004, 2005}},
      {4, 12, {2103, 2104, 2105}},
      {0, 4, {2101, 2102}},
      {8, 1, {2001, 2002}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "depth " << c.depth << " width code " << int(c.widthCode));
    BYTE block[78] = {};
    block[3] = c.widthCode;
    // Three is the longest selection, so the array needs that many places; the returned count says
    // how many were filled.
    WORD ids[3] = {};
    const int n = SelectTestPatterns(c.depth, TestPatternRow(true, block), ids);
    EXPECT_EQ(std::vector<WORD>(ids, ids + n), c.ids);
  }
  // No answer, or an error byte in the status: no tape kind.
  BYTE block[78] = {};
  // A width code that gave labels above, so the missing answer and then the error byte are the
  // only reasons for having no row.
  block[3] = 1;
  EXPECT_EQ(TestPatternRow(false, block), kNoPatternRow);
  block[2] = 1;
  EXPECT_EQ(TestPatternRow(true, block), kNoPatternRow);
}

TEST(TestPrintHeader, FixedValuesWithTheDevModesTape) {
  struct Case {
    const char* what;
    short paperSize;
    // The last but one byte follows the three bytes the paper code changes. For 9999, which is
    // 0x270F, it is 206 - 24 - 7 - 1 + 15 + 39 = 228, with 7 and 1 being the two bytes of 263.
    BYTE width, sum;
  } const cases[] = {
      {"24 mm tape", 263, 24, 0xCE},
      {"a paper code no tape has", 9999, 0, 0xCE - 24 - 7 - 1 + 0x0F + 0x27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Left uninitialised on purpose of the comparison: the expected bytes are zero wherever
    // nothing is set below, so the function has to write those zeros itself.
    BYTE h[kTestPrintHeaderSize];
    BuildTestPrintHeader(c.paperSize, h);
    std::vector<BYTE> expected(kTestPrintHeaderSize, 0);
    const BYTE head[] = {0x1B, 0x7B, 0x8B, 0x7B, 0, 0, 'S', 'T', c.width, 0x2C, 0x01, 1, 0};
    std::copy(std::begin(head), std::end(head), expected.begin());
    expected[19] = 2;
    expected[20] = 24;
    // Low byte first: 263 is 0x0107 and gives 7, then 1.
    expected[23] = static_cast<BYTE>(c.paperSize & 0xFF);
    expected[24] = static_cast<BYTE>(c.paperSize >> 8);
    const char other[] = "Other";
    // Two bytes per letter, the second staying zero, as in little-endian UTF-16; the word fills
    // positions 33 to 42.
    for (int i = 0; i < 5; ++i) expected[33 + 2 * i] = static_cast<BYTE>(other[i]);
    expected[97] = '1';
    expected[2179] = 1;
    expected[2180] = 5;
    expected[2183] = 10;
    expected[2186] = 1;
    expected[2188] = c.sum;
    expected[2189] = 0x7D;
    EXPECT_EQ(std::vector<BYTE>(h, h + kTestPrintHeaderSize), expected);
  }
}

TEST(TestPrintPatterns, EachStoredLabelIsFramedForItsDepthAndTape) {
  struct Case {
    WORD id;
    // In these rows the last digit of the id less one: 2007 has 6 and 2103 has 2.
    BYTE depthByte, tapeByte;
    // Head, 283 lines and tail together: 82 + 283 * 13 + 7 = 3768 for the narrow label and 82 +
    // 283 * 20 + 7 = 5749 for the wide one.
    DWORD size;
    // One bit per dot: 40 dots take 5 bytes and 96 take 12.
    BYTE dots, lineBytes;
  } const cases[] = {
      {2001, 0, 13, 3768, 40, 5},
      {2007, 6, 13, 3768, 40, 5},
      {2103, 2, 14, 5749, 96, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    HRSRC found = FindResourceW(nullptr, MAKEINTRESOURCEW(c.id), u"PRNDATA");
    ASSERT_NE(found, nullptr);
    // Asserted before the bytes are read, since the offsets below all rely on this size.
    ASSERT_EQ(SizeofResource(nullptr, found), c.size);
    const BYTE* bytes = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, found)));
    ASSERT_NE(bytes, nullptr);
    // A run of commands of the form 1B 7B, length, body, sum, 7D. The length counts what follows
    // it, and the sum adds up the body: 43 02 02 01 01 gives 49, and with it and the 7D the length
    // is 7. The depth and tape commands therefore have sums that vary with their values.
    const std::vector<BYTE> head = {0x1B,       0x7B,        0x07,
                                    0x43,       0x02,        0x02,
                                    0x01,       0x01,        0x49,
                                    0x7D,       0x1B,        0x7B,
                                    0x04,       0x58,        0x00,
                                    0x58,       0x7D,        0x1B,
                                    0x7B,       0x04,        0x59,
                                    0x00,       0x59,        0x7D,
                                    0x1B,       0x7B,        0x04,
                                    0x68,       c.depthByte, static_cast<BYTE>(0x68 + c.depthByte),
                                    0x7D,       0x1B,        0x7B,
                                    0x04,       0x76,        0x01,
                                    0x77,       0x7D,        0x1B,
                                    0x7B,       0x04,        0x44,
                                    0x05,       0x49,        0x7D,
                                    0x1B,       0x7B,        0x04,
                                    0x73,       0x00,        0x73,
                                    0x7D,       0x1B,        0x7B,
                                    0x03,       0x79,        0x79,
                                    0x7D,       0x1B,        0x7B,
                                    0x03,       0x47,        0x47,
                                    0x7D,       0x1B,        0x7B,
                                    0x07,       0x4C,        0x1B,
                                    0x01,       0x00,        0x00,
                                    0x68,       0x7D,        0x1B,
                                    0x7B,       0x05,        0x54,
                                    c.tapeByte, 0x00,        static_cast<BYTE>(0x54 + c.tapeByte),
                                    0x7D};
    EXPECT_EQ(std::vector<BYTE>(bytes, bytes + head.size()), head);
    const std::vector<BYTE> line = {0x1B, 0x2E, 0x00, 0x00, 0x00, 0x01, c.dots, 0x00};
    const DWORD step = 8u + c.lineBytes;
    for (DWORD i = 0; i < 283; ++i) {
      // Steps over the dot data, which is not compared; only the eight bytes in front of each line
      // are. A wrong stride would spoil every later line, hence the assertion that stops at the
      // first.
      const BYTE* at = bytes + head.size() + size_t{i} * step;
      ASSERT_EQ(std::vector<BYTE>(at, at + 8), line) << "line " << i;
    }
    const std::vector<BYTE> tail = {0x0C, 0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};
    EXPECT_EQ(std::vector<BYTE>(bytes + c.size - 7, bytes + c.size), tail);
  }
}

}  // namespace
}  // namespace uitest
#endif
