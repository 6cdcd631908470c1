// The Windows formatter: wsprintf's format language and 1024-character cap, and the CRT's sized
// printf functions with their truncation results.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

class FormatTest : public testkit::MachineTest {};

namespace {

struct WideCase {
  const char* expected;  // UTF-8
  int (*call)(WCHAR* out);
};

struct NarrowCase {
  const char* expected;  // bytes
  int (*call)(char* out);
};

const WCHAR* const kNullW = nullptr;
const char* const kNullA = nullptr;

int call_wvsprintfW(WCHAR* out, const WCHAR* fmt, ...) {
  va_list list;
  va_start(list, fmt);
  int n = wvsprintfW(out, fmt, list);
  va_end(list);
  return n;
}

}  // namespace

TEST_F(FormatTest, WsprintfWFormatLanguage) {
  const WideCase cases[] = {
      {"wide|narrow|ls|hs|ws",
       [](WCHAR* b) { return wsprintfW(b, u"%s|%S|%ls|%hs|%ws", u"wide", "narrow", u"ls", "hs", u"ws"); }},
      {"WnLhw", [](WCHAR* b) { return wsprintfW(b, u"%c%C%lc%hc%wc", u'W', 'n', u'L', 'h', u'w'); }},
      {"[   42][42   ][00042][007][+5][ 5][3    ]",
       [](WCHAR* b) { return wsprintfW(b, u"[%5d][%-5d][%05d][%.3d][%+d][% d][%-05d]", 42, 42, 42, 7, 5, 5, 3); }},
      {"ff FF 0xff 0XFF 0", [](WCHAR* b) { return wsprintfW(b, u"%x %X %#x %#X %#x", 255, 255, 255, 255, 0); }},
      {"ffffffff|4294967295|-1", [](WCHAR* b) { return wsprintfW(b, u"%x|%u|%i", -1, -1, -1); }},
      {"-9223372036854775808|18446744073709551615|123456789ABCDEF",
       [](WCHAR* b) { return wsprintfW(b, u"%I64d|%I64u|%I64X", INT64_MIN, UINT64_MAX, uint64_t{0x123456789ABCDEF}); }},
      {"-2147483648|4294967295|ffffffff",
       [](WCHAR* b) { return wsprintfW(b, u"%ld|%lu|%lx", LONG{INT32_MIN}, ULONG{0xFFFFFFFF}, LONG{-1}); }},
      {"-32768|32768|2345", [](WCHAR* b) { return wsprintfW(b, u"%hd|%hu|%hx", 0x18000, 0x18000, 0x12345); }},
      {"-7|-1|18446744073709551615",
       [](WCHAR* b) { return wsprintfW(b, u"%I32d|%Id|%Iu", -7, INT_PTR{-1}, UINT_PTR{UINTPTR_MAX}); }},
      {"-9223372036854775808|12345",
       [](WCHAR* b) { return wsprintfW(b, u"%lld|%llu", int64_t{INT64_MIN}, uint64_t{12345}); }},
      {"abc|   ab|ab   |xy",
       [](WCHAR* b) { return wsprintfW(b, u"%.3s|%5s|%-5s|%.2S", u"abcdef", u"ab", u"ab", "xyz"); }},
      {"(null)|(null)|(null)|(null)",
       [](WCHAR* b) { return wsprintfW(b, u"%s|%S|%ls|%hs", kNullW, kNullA, kNullW, kNullA); }},
      {"100% 5%", [](WCHAR* b) { return wsprintfW(b, u"100%% %d%%", 5); }},
      // No floating point, no %o and no '*': copied as written, consuming no argument.
      {"%f %o %5.2e %*d|5", [](WCHAR* b) { return wsprintfW(b, u"%f %o %5.2e %*d|%d", 5); }},
      {"0000000000001234", [](WCHAR* b) { return wsprintfW(b, u"%p", reinterpret_cast<void*>(0x1234)); }},
      {"    x|y  |", [](WCHAR* b) { return wsprintfW(b, u"%5c|%-3c|", u'x', u'y'); }},
      {"50%", [](WCHAR* b) { return wsprintfW(b, u"50%"); }},
      {"テープ 12mm", [](WCHAR* b) { return wsprintfW(b, u"%S %dmm", "\x83\x65\x81\x5B\x83\x76", 12); }},
      {"Tape 24", [](WCHAR* b) { return call_wvsprintfW(b, u"%s %u", u"Tape", 24u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    WCHAR buf[128];
    int n = c.call(buf);
    EXPECT_EQ(u8(buf), c.expected);
    EXPECT_EQ(n, static_cast<int>(u16(c.expected).size()));
  }
}

TEST_F(FormatTest, WsprintfAFormatLanguage) {
  const NarrowCase cases[] = {
      {"narrow|wide|ls|hs|ws",
       [](char* b) { return wsprintfA(b, "%s|%S|%ls|%hs|%ws", "narrow", u"wide", u"ls", "hs", u"ws"); }},
      {"aWhL", [](char* b) { return wsprintfA(b, "%c%C%hc%lc", 'a', u'W', 'h', u'L'); }},
      {"-5|-5|-9223372036854775808|ffffffff",
       [](char* b) { return wsprintfA(b, "%d|%ld|%I64d|%x", -5, LONG{-5}, int64_t{INT64_MIN}, -1); }},
      {"(null)|(null)", [](char* b) { return wsprintfA(b, "%s|%S", kNullA, kNullW); }},
      {"\x83\x65\x81\x5B\x83\x76", [](char* b) { return wsprintfA(b, "%S", u"テープ"); }},  // code page 932
      {"%f|%o|7", [](char* b) { return wsprintfA(b, "%f|%o|%d", 7); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    char buf[128];
    int n = c.call(buf);
    EXPECT_STREQ(buf, c.expected);
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected)));
  }
}

TEST_F(FormatTest, WsprintfStopsAt1023CharactersAndTheTerminator) {
  struct Case {
    size_t length;  // of the text to format
    int stored;
  } cases[] = {{1022, 1022}, {1023, 1023}, {1024, 1023}, {3000, 1023}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    std::u16string text(c.length, u'x');
    std::vector<WCHAR> wide(1100, u'#');
    EXPECT_EQ(wsprintfW(wide.data(), u"%s", text.c_str()), c.stored);
    EXPECT_EQ(wide[c.stored - 1], u'x');
    EXPECT_EQ(wide[c.stored], u'\0');
    EXPECT_EQ(wide[1024], u'#');
    // Literal text counts the same as converted text.
    std::vector<WCHAR> literal(1100, u'#');
    EXPECT_EQ(wsprintfW(literal.data(), text.c_str()), c.stored);
    EXPECT_EQ(literal[1024], u'#');

    std::string narrow_text(c.length, 'y');
    std::vector<char> narrow(1100, '#');
    EXPECT_EQ(wsprintfA(narrow.data(), "%s", narrow_text.c_str()), c.stored);
    EXPECT_EQ(narrow[c.stored], '\0');
    EXPECT_EQ(narrow[1024], '#');
  }
}

TEST_F(FormatTest, SnwprintfReportsTruncationWithoutTerminating) {
  struct Case {
    const char16_t* text;
    int result;
    const char* stored;  // the first count characters
    bool terminated;
  } cases[] = {
      {u"abc", 3, "abc", true},
      {u"abcde", 5, "abcde", false},     // exactly count: all characters, no terminator
      {u"abcdefg", -1, "abcde", false},  // longer: count characters, -1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    char16_t buf[8];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(_snwprintf(buf, 5, u"%s", c.text), c.result);
    size_t shown = c.terminated ? wcsnlen(buf, 5) : 5;
    EXPECT_EQ(u8(std::u16string(buf, shown)), c.stored);
    if (c.terminated) {
      EXPECT_EQ(buf[shown], u'\0');
    }
    EXPECT_EQ(buf[5], u'#');  // nothing past count
  }
  EXPECT_EQ(_snwprintf(nullptr, 0, u"%d-%s", 123, u"abc"), 7);  // length query
  char narrow[4];
  EXPECT_EQ(_snprintf(narrow, sizeof narrow, "%s", "12mm"), 4);
  EXPECT_EQ(std::string(narrow, 4), "12mm");
}

TEST_F(FormatTest, SecureFormsAlwaysTerminate) {
  struct Case {
    size_t count;
    const char16_t* text;
    int result;
    const char* stored;
    int error;  // errno when the call fails
  } cases[] = {
      {_TRUNCATE, u"abcdefg", -1, "abcde", 0}, {_TRUNCATE, u"abcde", 5, "abcde", 0},
      {3, u"abcdefg", -1, "abc", 0},           {10, u"abc", 3, "abc", 0},
      {10, u"abcdefg", -1, "", ERANGE},  // count lets it overflow the buffer: emptied
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.text));
    char16_t buf[6 + 1];
    std::fill(std::begin(buf), std::end(buf), u'#');
    errno = 0;
    EXPECT_EQ(_snwprintf_s(buf, 6, c.count, u"%s", c.text), c.result);
    EXPECT_EQ(u8(buf), c.stored);
    EXPECT_EQ(buf[6], u'#');
    if (c.error) {
      EXPECT_EQ(errno, c.error);
    }
  }
  char16_t small[6];
  EXPECT_EQ(swprintf_s(small, u"%d", 12345), 5);
  EXPECT_EQ(u8(small), "12345");
  errno = 0;
  EXPECT_EQ(swprintf_s(small, 5, u"%d", 12345), -1);
  EXPECT_EQ(small[0], u'\0');
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(_scwprintf(u"%d-%s", 12345, u"ab"), 8);
  EXPECT_EQ(_scprintf("%5s", "ab"), 5);
  char narrow[8];
  EXPECT_EQ(sprintf_s(narrow, "%s|%S", "n", u"w"), 3);
  EXPECT_STREQ(narrow, "n|w");
}

TEST_F(FormatTest, CrtDialectAddsStarWidthsFloatsAndSizes) {
  const WideCase cases[] = {
      {"   42|42  |007|7   |",
       [](WCHAR* b) { return swprintf_s(b, 128, u"%*d|%-*d|%.*d|%*d|", 5, 42, 4, 42, 3, 7, -4, 7); }},
      {"3.14|  2.3|1.234500e+03|0.0001|100000",
       [](WCHAR* b) { return swprintf_s(b, 128, u"%.2f|%5.1f|%e|%g|%g", 3.14159, 2.26, 1234.5, 0.0001, 100000.0); }},
      {"1.500   |+2|-0003.14", [](WCHAR* b) { return swprintf_s(b, 128, u"%-8.3f|%+.0f|%08.2f", 1.5, 2.4, -3.14159); }},
      {"123|10|010|-1|-3",
       [](WCHAR* b) { return swprintf_s(b, 128, u"%zu|%o|%#o|%hhd|%jd", size_t{123}, 8, 8, 0x1FF, intmax_t{-3}); }},
      {"wide|narrow|narrow2|w|n",
       [](WCHAR* b) { return swprintf_s(b, 128, u"%s|%hs|%S|%c|%C", u"wide", "narrow", "narrow2", u'w', 'n'); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    WCHAR buf[128];
    int n = c.call(buf);
    EXPECT_EQ(u8(buf), c.expected);
    EXPECT_EQ(n, static_cast<int>(u16(c.expected).size()));
  }
}
