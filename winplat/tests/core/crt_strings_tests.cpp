// The C run-time's UTF-16 string functions, their bounded forms and number conversions.
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <climits>
#include <string>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

class CrtStringsTest : public testkit::MachineTest {};

TEST_F(CrtStringsTest, SearchAndLengthFunctions) {
  const char16_t* path = u"C:\\Windows\\System32\\ORBM310.DLL";
  EXPECT_EQ(wcslen(path), 31u);
  EXPECT_EQ(wcsnlen(path, 5), 5u);
  EXPECT_EQ(wcschr(path, u'\\'), path + 2);
  EXPECT_EQ(wcsrchr(path, u'\\'), path + 19);
  EXPECT_EQ(wcschr(path, u'\0'), path + 31);
  EXPECT_EQ(wcschr(path, u'#'), nullptr);
  EXPECT_EQ(wcsstr(path, u"System"), path + 11);
  EXPECT_EQ(wcsstr(path, u""), path);
  EXPECT_EQ(wcsstr(path, u"system"), nullptr);
  EXPECT_EQ(wcspbrk(path, u".3"), path + 17);
  EXPECT_EQ(wcsspn(u"  \tx", u" \t"), 3u);
  EXPECT_EQ(wcscspn(u"key=value", u"=;"), 3u);
  char16_t mutable_text[] = u"a,b";
  char16_t* comma = wcschr(mutable_text, u',');  // the non-const overload
  *comma = u';';
  EXPECT_EQ(u8(mutable_text), "a;b");
}

TEST_F(CrtStringsTest, CopyAndConcatenateLikeTheCLibrary) {
  char16_t buf[8];
  std::fill(std::begin(buf), std::end(buf), u'#');
  wcsncpy(buf, u"ab", 5);  // pads with NULs up to the count
  EXPECT_EQ(std::u16string(buf, 6), std::u16string(u"ab\0\0\0#", 6));
  wcsncpy(buf, u"abcdef", 3);  // no terminator when the source is longer
  EXPECT_EQ(std::u16string(buf, 4), std::u16string(u"abc\0", 4));
  wcscpy(buf, u"ab");
  wcsncat(buf, u"cdef", 2);  // appends at most the count and terminates
  EXPECT_EQ(u8(buf), "abcd");
  wcscat(buf, u"!");
  EXPECT_EQ(u8(buf), "abcd!");
  EXPECT_LT(wcscmp(u"abc", u"abd"), 0);
  EXPECT_GT(wcscmp(u"\xFF01", u"a"), 0);  // code units compare unsigned
  EXPECT_EQ(wcsncmp(u"abcX", u"abcY", 3), 0);
}

TEST_F(CrtStringsTest, CaseInsensitiveFunctionsCompareLowerCase) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"ORBM310.dll", "orbm310.DLL", 0},
      {"_", "A", -1},  // '_' (0x5F) before 'a' (0x61): lower-case comparison
      {"abc", "ABD", -1},
      {"Ärger", "ärger", 0},
      {"b", "A", 1},
  };
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(sign(_wcsicmp(u16(c.a).c_str(), u16(c.b).c_str())), c.sign);
  }
  EXPECT_EQ(_wcsnicmp(u"TAPE12", u"tape24", 4), 0);
  EXPECT_EQ(sign(_stricmp("_", "A")), -1);
  EXPECT_EQ(_strnicmp("LABEL-A", "label-b", 6), 0);
  EXPECT_EQ(_stricmp(nullptr, "a"), _NLSCMPERROR);
  EXPECT_EQ(towupper(u'ß'), u'ß');
  EXPECT_EQ(towupper(u'é'), u'É');
  EXPECT_EQ(towlower(u'Ж'), u'ж');
  char16_t text[] = u"Tape ä";
  EXPECT_EQ(_wcsupr_s(text), 0);
  EXPECT_EQ(u8(text), "TAPE Ä");
  EXPECT_EQ(_wcslwr_s(text, 3), EINVAL);  // not terminated within the size
  EXPECT_EQ(text[0], u'\0');
}

TEST_F(CrtStringsTest, SecureCopyAndConcatenateNeverOverrun) {
  struct Case {
    const char* name;
    const char* initial;  // destination before the call
    size_t size;          // elements the call may use (the array holds 8)
    errno_t (*call)(char16_t*, size_t);
    errno_t result;
    const char* after;
  } cases[] = {
      {"copy fits", "", 8, [](char16_t* d, size_t n) { return wcscpy_s(d, n, u"label"); }, 0, "label"},
      {"copy exact", "", 6, [](char16_t* d, size_t n) { return wcscpy_s(d, n, u"label"); }, 0, "label"},
      {"copy short", "xyz", 5, [](char16_t* d, size_t n) { return wcscpy_s(d, n, u"label"); }, ERANGE, ""},
      {"copy null src", "xyz", 8, [](char16_t* d, size_t n) { return wcscpy_s(d, n, nullptr); }, EINVAL, ""},
      {"ncopy count", "", 8, [](char16_t* d, size_t n) { return wcsncpy_s(d, n, u"label", 3); }, 0, "lab"},
      {"ncopy short", "xyz", 4, [](char16_t* d, size_t n) { return wcsncpy_s(d, n, u"label", 5); }, ERANGE, ""},
      {"ncopy truncate", "", 4, [](char16_t* d, size_t n) { return wcsncpy_s(d, n, u"label", _TRUNCATE); }, STRUNCATE,
       "lab"},
      {"ncopy truncate fits", "", 8, [](char16_t* d, size_t n) { return wcsncpy_s(d, n, u"label", _TRUNCATE); }, 0,
       "label"},
      {"cat fits", "ab", 8, [](char16_t* d, size_t n) { return wcscat_s(d, n, u"cde"); }, 0, "abcde"},
      {"cat exact", "ab", 6, [](char16_t* d, size_t n) { return wcscat_s(d, n, u"cde"); }, 0, "abcde"},
      {"cat short", "ab", 5, [](char16_t* d, size_t n) { return wcscat_s(d, n, u"cde"); }, ERANGE, ""},
      {"cat unterminated", "abcdefg", 3, [](char16_t* d, size_t n) { return wcscat_s(d, n, u"x"); }, EINVAL, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t buf[8 + 1];
    std::fill(std::begin(buf), std::end(buf), u'#');
    std::u16string init = u16(c.initial);
    std::copy(init.begin(), init.end(), buf);
    if (init.size() < 8) buf[init.size()] = 0;
    errno = 0;
    EXPECT_EQ(c.call(buf, c.size), c.result);
    if (c.result != 0 && c.result != STRUNCATE) {
      EXPECT_EQ(errno, c.result);
    }
    EXPECT_EQ(u8(std::u16string(buf, wcsnlen(buf, 8))), c.after);
    EXPECT_EQ(buf[8], u'#');
  }
  EXPECT_EQ(wcscpy_s(nullptr, 4, u"x"), EINVAL);
  EXPECT_EQ(wcsncpy_s(nullptr, 0, nullptr, 0), 0);
  char narrow[6];
  EXPECT_EQ(strcpy_s(narrow, "12mm"), 0);
  EXPECT_EQ(strcat_s(narrow, "!"), 0);
  EXPECT_STREQ(narrow, "12mm!");
  EXPECT_EQ(strcat_s(narrow, "?"), ERANGE);
  EXPECT_STREQ(narrow, "");
  EXPECT_EQ(strncpy_s(narrow, "24mm tape", _TRUNCATE), STRUNCATE);
  EXPECT_STREQ(narrow, "24mm ");
  EXPECT_EQ(STRUNCATE, 80);
}

TEST_F(CrtStringsTest, StringToNumberUsesWindowsWidths) {
  struct Case {
    const char* text;
    int base;
    int64_t value;
    size_t consumed;
    bool range_error;
  } longs[] = {
      {"  -123xyz", 10, -123, 6, false},
      {"+42", 10, 42, 3, false},
      {"0x1A", 0, 26, 4, false},
      {"0x1A", 16, 26, 4, false},
      {"017", 0, 15, 3, false},
      {"0xg", 0, 0, 1, false},  // "0" parsed, the x is left
      {"zz", 36, 1295, 2, false},
      {"abc", 10, 0, 0, false},
      {"2147483647", 10, 2147483647, 10, false},
      {"2147483648", 10, 2147483647, 10, true},  // long is 32 bits
      {"-2147483649", 10, -2147483647 - 1, 11, true},
  };
  for (const auto& c : longs) {
    SCOPED_TRACE(c.text);
    std::u16string text = u16(c.text);
    char16_t* end = nullptr;
    errno = 0;
    EXPECT_EQ(wcstol(text.c_str(), &end, c.base), c.value);
    EXPECT_EQ(static_cast<size_t>(end - text.c_str()), c.consumed);
    EXPECT_EQ(errno == ERANGE, c.range_error);
  }
  errno = 0;
  EXPECT_EQ(wcstoul(u"-1", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(wcstoul(u"4294967296", nullptr, 10), 0xFFFFFFFFu);
  EXPECT_EQ(errno, ERANGE);
  EXPECT_EQ(_wcstoi64(u"-9223372036854775808", nullptr, 10), INT64_MIN);
  EXPECT_EQ(_wcstoi64(u"9223372036854775808", nullptr, 10), INT64_MAX);
  EXPECT_EQ(_wcstoui64(u"18446744073709551615", nullptr, 10), UINT64_MAX);
  EXPECT_EQ(_wcstoui64(u"18446744073709551616", nullptr, 10), UINT64_MAX);
  EXPECT_EQ(_wtoi(u" 42mm"), 42);
  EXPECT_EQ(_wtoi(u"99999999999"), INT_MAX);
  EXPECT_EQ(_wtoi(u"-99999999999"), INT_MIN);
  EXPECT_EQ(_wtol(u"-7"), -7);
  EXPECT_EQ(_wtoi64(u"12345678901"), 12345678901);
  errno = 0;
  EXPECT_EQ(_wtoi(nullptr), 0);
  EXPECT_EQ(errno, EINVAL);
}

TEST_F(CrtStringsTest, NumberToStringChecksTheBuffer) {
  struct Case {
    const char* name;
    errno_t (*call)(char16_t*, size_t);
    size_t size;
    errno_t result;
    const char* text;
  } cases[] = {
      {"negative decimal", [](char16_t* b, size_t n) { return _itow_s(-123, b, n, 10); }, 8, 0, "-123"},
      {"negative hex", [](char16_t* b, size_t n) { return _itow_s(-1, b, n, 16); }, 16, 0, "ffffffff"},
      {"binary", [](char16_t* b, size_t n) { return _itow_s(255, b, n, 2); }, 16, 0, "11111111"},
      {"exact size", [](char16_t* b, size_t n) { return _itow_s(-123, b, n, 10); }, 5, 0, "-123"},
      {"too small", [](char16_t* b, size_t n) { return _itow_s(-123, b, n, 10); }, 4, ERANGE, ""},
      {"bad radix", [](char16_t* b, size_t n) { return _itow_s(5, b, n, 1); }, 8, EINVAL, ""},
      {"unsigned long", [](char16_t* b, size_t n) { return _ultow_s(0xFFFFFFFFu, b, n, 10); }, 16, 0, "4294967295"},
      {"int64 min", [](char16_t* b, size_t n) { return _i64tow_s(INT64_MIN, b, n, 10); }, 24, 0,
       "-9223372036854775808"},
      {"int64 hex", [](char16_t* b, size_t n) { return _i64tow_s(-2, b, n, 16); }, 24, 0, "fffffffffffffffe"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t buf[32];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(c.call(buf, c.size), c.result);
    EXPECT_EQ(u8(buf), c.text);
    EXPECT_EQ(buf[c.size], u'#');
  }
  char16_t small[4];
  EXPECT_EQ(_itow_s(42, small, 10), 0);
  EXPECT_EQ(u8(small), "42");
  EXPECT_EQ(_itow_s(42, nullptr, 4, 10), EINVAL);
}
