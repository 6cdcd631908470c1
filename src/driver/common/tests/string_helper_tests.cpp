// The common library's bottom layer at its limits.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "model_suite.h"
#include "driver/common/command_packet.h"
#include "driver/common/library_info.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/string_helpers.h"
#include "test_devmode.h"
#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

constexpr bool A = kModelA;

std::vector<LONG> Sides(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

TEST(MODEL_SUITE(RectHelpers), TouchingRectanglesIntersect) {
  struct Case {
    RECT a, b;
    int intersects;
    RECT intersection;
    int unites;
    RECT unionRect;
  } cases[] = {
      {{0, 0, 10, 10}, {10, 10, 20, 20}, 1, {10, 10, 10, 10}, 1, {0, 0, 20, 20}},
      {{0, 0, 10, 10}, {11, 11, 20, 20}, 0, {0, 0, 0, 0}, 1, {0, 0, 20, 20}},
      {{0, 0, 10, 10}, {2, 3, 5, 20}, 1, {2, 3, 5, 10}, 1, {0, 0, 10, 20}},
      {{5, 5, 1, 1}, {5, 5, 1, 1}, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0}},  // reversed: cleared, 0
  };
  for (const Case& c : cases) {
    RECT out{7, 7, 7, 7};
    EXPECT_EQ(IntersectRects(&out, &c.a, &c.b), c.intersects);
    EXPECT_EQ(Sides(out), Sides(c.intersection));
    RECT u{7, 7, 7, 7};
    EXPECT_EQ(UniteRects(&u, &c.a, &c.b), c.unites);
    EXPECT_EQ(Sides(u), Sides(c.unionRect));
  }
  RECT r{};
  EXPECT_EQ(IntersectRects(&r, nullptr, &r), 0);
  EXPECT_EQ(UniteRects(nullptr, &r, &r), 0);
  BYTE record[16];
  std::fill(std::begin(record), std::end(record), 0xAB);
  EXPECT_EQ(ClearRecord16(record), 1);
  EXPECT_EQ(record[15], 0);
}

TEST(MODEL_SUITE(ArithmeticHelpers), GreyLevelAndDivision) {
  EXPECT_EQ(GreyLevel(255, 255, 255), 255);
  EXPECT_EQ(GreyLevel(0x1FF, 0, 0), (5 * 255) / 16);  // low bytes only
  EXPECT_EQ(GreyLevel(16, 16, 16), 16);
  EXPECT_EQ(GreyLevel(0, 32, 0), 18);
  EXPECT_EQ(CeilDiv(9, 4), 3u);
  EXPECT_EQ(CeilDiv(8, 4), 2u);
  EXPECT_EQ(Multiply32(70000, 70000), 70000u * 70000u);
}

TEST(MODEL_SUITE(StringHelpers), DecimalValuesSaturateInsteadOfOverflowing) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"  -42x", -42},
      {"+7", 7},
      {"abc", 0},
      {"", 0},
      {"-", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999", INT_MIN},
      {"99999999999999999999", INT_MAX},
      {"12 34", 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseDecimalNarrow(c.text), c.value) << c.text;
    EXPECT_EQ(ParseDecimalWide(testkit::u16(c.text).c_str()), c.value) << c.text;
  }
  EXPECT_EQ(ParseDecimalNarrow(nullptr), 0);
  EXPECT_EQ(ParseDecimalWide(nullptr), 0);
}

TEST(MODEL_SUITE(StringHelpers), CopiesTruncateAndTerminate) {
  WCHAR four[4];
  BoundedCopyWide(four, u"abcdef", 4);
  EXPECT_EQ(std::u16string(four), u"abc");
  CopyNWide(four, u"abcdef", 4);
  EXPECT_EQ(std::u16string(four, 4), u"abcd");  // no terminator
  CopyNWide(four, u"ab", 4);
  EXPECT_EQ(std::u16string(four, 4), std::u16string(u"ab\0\0", 4));
  char narrow[4];
  BoundedCopyNarrow(narrow, "abcdef", 4);
  EXPECT_STREQ(narrow, "abc");
  CopyNNarrow(narrow, "abcdef", 4);
  EXPECT_EQ(std::string(narrow, 4), "abcd");

  WCHAR dst[6] = {u'x', u'x', u'x', u'x', u'x', u'x'};
  CopyString(dst, 6, u"abcdefgh");
  EXPECT_EQ(std::u16string(dst), u"abcde");
  CopyString(dst, 6, u"ab");
  AppendString(dst, 6, u"cdefgh");
  EXPECT_EQ(std::u16string(dst), u"abcde");
  AppendString(dst, 6, u"z");
  EXPECT_EQ(std::u16string(dst), u"abcde");
  WCHAR full[3] = {u'a', u'b', u'c'};  // not terminated in its buffer
  AppendString(full, 3, u"d");
  EXPECT_EQ(std::u16string(full), u"ab");

  WCHAR formatted[8];
  EXPECT_EQ(FormatStringW(formatted, 8, u"%s-%d", u"abcdef", 12345), 7);
  EXPECT_EQ(std::u16string(formatted), u"abcdef-");
  EXPECT_EQ(FormatStringW(formatted, 8, u"%04X", 0xBEEF), 4);
  EXPECT_EQ(std::u16string(formatted), u"BEEF");
}

TEST(MODEL_SUITE(StringHelpers), ComparisonsAndSearches) {
  EXPECT_EQ(EqualNoCase(u"Orbell", u"ORBELL"), 1);
  EXPECT_EQ(CompareNoCase(u"a", u"B") < 0, true);
  EXPECT_EQ(EqualChars(u"USB001", u"USB", 3), 1);
  EXPECT_EQ(EqualChars(u"usb001", u"USB", 3), 0);
  EXPECT_EQ(CompareChars(u"abc", u"abd", 2), 0);
  EXPECT_EQ(BeginsWithDoubleBackslash(u"\\\\srv\\p"), 1);
  EXPECT_EQ(BeginsWithDoubleBackslash(u"\\srv"), 0);
  EXPECT_EQ(BeginsWithDoubleBackslash(nullptr), 0);
  LPCWSTR path = u"C:\\dir\\file.txt";
  EXPECT_EQ(FindLastBackslash(path), path + 6);
  EXPECT_EQ(FindLastBackslash(u"file"), nullptr);
  EXPECT_EQ(FindCharWide(path, u'.'), path + 11);
  LPCSTR abc = "abc";
  EXPECT_EQ(FindCharNarrow(abc, 'c'), abc + 2);
  EXPECT_EQ(FindCharNarrow(abc, 'z'), nullptr);
  EXPECT_EQ(WideLength(u"abc"), 3);
  EXPECT_EQ(NarrowLength(nullptr), 0);
}

TEST(MODEL_SUITE(StringHelpers), PrinterNamePartAndFileNameCleaning) {
  struct Case {
    const char16_t* name;
    int mode;
    const char16_t* part;
  } cases[] = {
      {u"Label,LocalsplOnly", kNameUpToComma, u"Label"},
      {u"\\\\srv\\Label,winspool", kNameUpToComma, u"\\\\srv\\Label"},
      {u"\\\\srv\\Label,winspool", kNameAfterServer, u"Label"},
      {u"Label", kNameAfterServer, u"Label"},
  };
  for (const Case& c : cases) {
    WCHAR out[kPrinterNameChars];
    ASSERT_EQ(CopyPrinterNamePart(out, c.name, c.mode), out);
    EXPECT_EQ(std::u16string(out), c.part);
  }
  WCHAR out[kPrinterNameChars];
  EXPECT_EQ(CopyPrinterNamePart(out, nullptr, kNameUpToComma), nullptr);
  std::u16string longName(400, u'n');
  CopyPrinterNamePart(out, longName.c_str(), kNameUpToComma);
  EXPECT_EQ(WideLength(out), 259);

  WCHAR file[] = u"C:\\out/put:a?b*c\"d<e>f|g,h.txt";
  EXPECT_EQ(CleanFileName(file), 1);
  EXPECT_EQ(std::u16string(file), u"C:\\out_put_a_b_c_d_e_f_g_h.txt");
}

TEST(MODEL_SUITE(CommandPacket), FramesCommandAndChecksum) {
  BYTE params[] = {0x01, 0xFF, 0x10};
  BYTE out[9] = {};
  EXPECT_EQ(FrameCommandPacket(out, 0x44, params, 3), 9);
  // {ESC, '{', count + 3, command} ... {low byte of command + parameters, '}'}
  std::vector<uint8_t> expected = {0x1B, 0x7B, 0x06, 0x44, 0x01, 0xFF, 0x10, (0x44 + 0x01 + 0xFF + 0x10) & 0xFF, 0x7D};
  EXPECT_TRUE(testkit::BytesEqual(expected, std::vector<uint8_t>(out, out + 9)));
  BYTE empty[6] = {};
  EXPECT_EQ(FrameCommandPacket(empty, 0x40, nullptr, 0), 6);
  EXPECT_TRUE(testkit::BytesEqual(std::vector<uint8_t>{0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D},
                                  std::vector<uint8_t>(empty, empty + 6)));
}

class MODEL_SUITE(LibraryInfoTest) : public testkit::MachineTest {};

TEST_F(MODEL_SUITE(LibraryInfoTest), AnswersVersionAndRecordSizes) {
  EXPECT_EQ(std::u16string(GetLibraryVersionText()), u"Ver8.10.00");
  EXPECT_EQ(QueryLibraryInfo(0, nullptr, 0), 256);
  BYTE info[256];
  std::fill(std::begin(info), std::end(info), 0xCC);
  ASSERT_EQ(QueryLibraryInfo(1, info, sizeof(info)), 1);
  EXPECT_STREQ(reinterpret_cast<char*>(info), "Ver8.10.00");
  EXPECT_EQ(info[255], 0);
  ASSERT_EQ(QueryLibraryInfo(2, info, sizeof(info)), 1);
  struct Slot {
    size_t offset;
    uint64_t a, b;
  } slots[] = {{0, 2696, 2680},  {8, 45488, 44640}, {16, 18512, 18496}, {24, 0, 0},      {128, 2696, 2680},
               {136, 220, 220},  {144, 2216, 2216}, {152, 252, 236},    {160, 4, 4},      {168, 4, 4},
               {176, 220, 220},  {184, 2472, 2456}, {192, 4, 4},        {200, 2692, 2676}, {208, 0, 0}};
  for (const Slot& s : slots) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | info[s.offset + static_cast<size_t>(i)];
    EXPECT_EQ(v, A ? s.a : s.b) << "offset " << s.offset;
  }
  EXPECT_EQ(QueryLibraryInfo(3, info, sizeof(info)), 0);
}

}  // namespace
