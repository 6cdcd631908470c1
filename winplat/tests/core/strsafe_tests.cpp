// strsafe: truncation is cut, terminated and reported; bad sizes are invalid parameters.
#include <gtest/gtest.h>
#include <strsafe.h>
#include <windows.h>

#include <string>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

class StrsafeTest : public testkit::MachineTest {};

TEST_F(StrsafeTest, ResultCodesHaveTheirDocumentedValues) {
  EXPECT_EQ(static_cast<uint32_t>(STRSAFE_E_INSUFFICIENT_BUFFER), 0x8007007Au);
  EXPECT_EQ(static_cast<uint32_t>(STRSAFE_E_INVALID_PARAMETER), 0x80070057u);
  EXPECT_EQ(STRSAFE_MAX_CCH, 2147483647);
}

TEST_F(StrsafeTest, CopyCatAndPrintfCutAndTerminate) {
  struct Case {
    const char* name;
    const char* initial;
    size_t cch;  // the buffer holds 8 characters
    HRESULT (*call)(WCHAR*, size_t);
    HRESULT result;
    const char* after;
  } cases[] = {
      {"copy fits", "", 8, [](WCHAR* d, size_t n) { return StringCchCopyW(d, n, u"label"); }, S_OK, "label"},
      {"copy exact", "", 6, [](WCHAR* d, size_t n) { return StringCchCopyW(d, n, u"label"); }, S_OK, "label"},
      {"copy cut", "", 4, [](WCHAR* d, size_t n) { return StringCchCopyW(d, n, u"label"); },
       STRSAFE_E_INSUFFICIENT_BUFFER, "lab"},
      {"copy zero size", "xyz", 0, [](WCHAR* d, size_t n) { return StringCchCopyW(d, n, u"label"); },
       STRSAFE_E_INVALID_PARAMETER, "xyz"},
      {"copy over max", "xyz", size_t{STRSAFE_MAX_CCH} + 1,
       [](WCHAR* d, size_t n) { return StringCchCopyW(d, n, u"a"); }, STRSAFE_E_INVALID_PARAMETER, "xyz"},
      {"copyn", "", 8, [](WCHAR* d, size_t n) { return StringCchCopyNW(d, n, u"label", 3); }, S_OK, "lab"},
      {"copyn cut", "", 3, [](WCHAR* d, size_t n) { return StringCchCopyNW(d, n, u"label", 4); },
       STRSAFE_E_INSUFFICIENT_BUFFER, "la"},
      {"copy bytes", "", 8, [](WCHAR* d, size_t n) { return StringCbCopyW(d, n * sizeof(WCHAR) / 2, u"label"); },
       STRSAFE_E_INSUFFICIENT_BUFFER, "lab"},
      {"cat fits", "ab", 8, [](WCHAR* d, size_t n) { return StringCchCatW(d, n, u"cde"); }, S_OK, "abcde"},
      {"cat cut", "ab", 4, [](WCHAR* d, size_t n) { return StringCchCatW(d, n, u"cde"); },
       STRSAFE_E_INSUFFICIENT_BUFFER, "abc"},
      {"cat unterminated", "abcdefg", 3, [](WCHAR* d, size_t n) { return StringCchCatW(d, n, u"x"); },
       STRSAFE_E_INVALID_PARAMETER, "abcdefg"},
      {"cat bytes", "ab", 8, [](WCHAR* d, size_t n) { return StringCbCatW(d, n * sizeof(WCHAR), u"cd"); }, S_OK,
       "abcd"},
      {"printf fits", "", 6, [](WCHAR* d, size_t n) { return StringCchPrintfW(d, n, u"%d", 12345); }, S_OK, "12345"},
      {"printf cut", "", 5, [](WCHAR* d, size_t n) { return StringCchPrintfW(d, n, u"%d", 12345); },
       STRSAFE_E_INSUFFICIENT_BUFFER, "1234"},
      {"printf bytes", "", 8,
       [](WCHAR* d, size_t n) { return StringCbPrintfW(d, n * sizeof(WCHAR), u"%s-%02d", u"mm", 7); }, S_OK, "mm-07"},
      {"printf crt dialect", "", 8, [](WCHAR* d, size_t n) { return StringCchPrintfW(d, n, u"%.1f|%*d", 2.5, 2, 1); },
       S_OK, "2.5| 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WCHAR buf[8 + 1];
    std::fill(std::begin(buf), std::end(buf), u'#');
    std::u16string init = u16(c.initial);
    std::copy(init.begin(), init.end(), buf);
    if (init.size() < 8) buf[init.size()] = 0;
    EXPECT_EQ(c.call(buf, c.cch), c.result);
    EXPECT_EQ(u8(std::u16string(buf, wcsnlen(buf, 8))), c.after);
    EXPECT_EQ(buf[8], u'#');
  }
}

TEST_F(StrsafeTest, LengthNeedsATerminatorWithinTheMaximum) {
  size_t n = 99;
  EXPECT_EQ(StringCchLengthW(u"label", 6, &n), S_OK);
  EXPECT_EQ(n, 5u);
  EXPECT_EQ(StringCchLengthW(u"label", 5, &n), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(StringCchLengthW(nullptr, 5, &n), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCchLengthW(u"a", 0, nullptr), STRSAFE_E_INVALID_PARAMETER);
  EXPECT_EQ(StringCbLengthW(u"label", 12, &n), S_OK);
  EXPECT_EQ(n, 10u);  // bytes
  EXPECT_EQ(StringCchLengthA("12mm", STRSAFE_MAX_CCH, &n), S_OK);
  EXPECT_EQ(n, 4u);
}

TEST_F(StrsafeTest, NarrowFormsBehaveAlike) {
  char buf[6];
  EXPECT_EQ(StringCchCopyA(buf, sizeof buf, "24mm tape"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(buf, "24mm ");
  EXPECT_EQ(StringCchPrintfA(buf, sizeof buf, "%s", "ab"), S_OK);
  EXPECT_EQ(StringCchCatA(buf, sizeof buf, "cdef"), STRSAFE_E_INSUFFICIENT_BUFFER);
  EXPECT_STREQ(buf, "abcde");
  EXPECT_EQ(StringCbPrintfA(buf, sizeof buf, "%S", u"wide"), S_OK);
  EXPECT_STREQ(buf, "wide");
}
