// lstr*, Char* and CompareString.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;
using testkit::u8;

class StringsTest : public testkit::MachineTest {};

TEST_F(StringsTest, LstrcpynCopiesAtMostNMinusOneAndTerminates) {
  struct Case {
    int n;
    const char* expected;  // nullptr: nothing written
  } cases[] = {
      {0, nullptr}, {1, ""}, {2, "l"}, {6, "label"}, {5, "labe"}, {7, "label"}, {100, "label"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.n);
    WCHAR wide[8];
    char narrow[8];
    std::fill(std::begin(wide), std::end(wide), u'#');
    std::fill(std::begin(narrow), std::end(narrow), '#');
    EXPECT_EQ(lstrcpynW(wide, u"label", c.n), wide);
    EXPECT_EQ(lstrcpynA(narrow, "label", c.n), narrow);
    if (!c.expected) {
      EXPECT_EQ(wide[0], u'#');
      EXPECT_EQ(narrow[0], '#');
      continue;
    }
    EXPECT_EQ(u8(wide), c.expected);
    EXPECT_STREQ(narrow, c.expected);
    size_t after = std::strlen(c.expected) + 1;  // nothing past the terminator is touched
    if (after < 8) {
      EXPECT_EQ(wide[after], u'#');
      EXPECT_EQ(narrow[after], '#');
    }
  }
}

TEST_F(StringsTest, LstrFunctionsTolerateNull) {
  WCHAR buf[16] = u"ab";
  EXPECT_EQ(lstrlenW(nullptr), 0);
  EXPECT_EQ(lstrlenA(nullptr), 0);
  EXPECT_EQ(lstrlenW(u"12mm"), 4);
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
  EXPECT_EQ(lstrcpyW(buf, nullptr), nullptr);
  EXPECT_EQ(lstrcatW(buf, nullptr), nullptr);
  EXPECT_EQ(lstrcpynW(nullptr, u"x", 4), nullptr);
  EXPECT_EQ(lstrcatW(buf, u"cd"), buf);
  EXPECT_EQ(u8(buf), "abcd");
  EXPECT_EQ(lstrcmpW(nullptr, nullptr), 0);
  EXPECT_LT(lstrcmpW(nullptr, u""), 0);
  EXPECT_GT(lstrcmpiW(u"", nullptr), 0);
}

TEST_F(StringsTest, LstrcmpUsesTheLinguisticOrder) {
  struct Case {
    const char* a;
    const char* b;
    int cmp;   // lstrcmp
    int cmpi;  // lstrcmpi
  } cases[] = {
      {"abc", "abc", 0, 0}, {"abc", "ABC", -1, 0},      // lower case first, equal without case
      {"a", "B", -1, -1},                               // letters in alphabet order, not code order
      {"B", "a", 1, 1},     {"coop", "co-op", -1, -1},  // word sort: the hyphen counts last
      {"_", "a", -1, -1},                               // symbols before letters
      {"9", "a", -1, -1},                               // digits before letters
      {"10", "9", -1, -1},                              // character by character, not numeric
      {"Ab", "aB", 1, 0},   {"abc", "abcd", -1, -1},   {"Ärger", "ärger", 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(lstrcmpW(u16(c.a).c_str(), u16(c.b).c_str()), c.cmp);
    EXPECT_EQ(lstrcmpiW(u16(c.a).c_str(), u16(c.b).c_str()), c.cmpi);
  }
  // The A forms compare the ANSI (code page 932) text as characters: the trail bytes of
  // U+30A2 (83 41) and U+30C2 (83 61) are not letters to fold.
  EXPECT_EQ(lstrcmpA("abc", "ABC"), -1);
  EXPECT_EQ(lstrcmpiA("Label", "LABEL"), 0);
  EXPECT_EQ(lstrcmpiA("\x83\x41", "\x83\x61"), -1);
}

TEST_F(StringsTest, CompareStringResultsAndFlags) {
  struct Case {
    const char16_t* a;
    int cch_a;
    const char16_t* b;
    int cch_b;
    DWORD flags;
    int expected;
  } cases[] = {
      {u"Tape", -1, u"tape", -1, 0, CSTR_GREATER_THAN},
      {u"Tape", -1, u"tape", -1, NORM_IGNORECASE, CSTR_EQUAL},
      {u"abcdef", 3, u"abc", -1, 0, CSTR_EQUAL},
      {u"abc", 3, u"abd", 3, 0, CSTR_LESS_THAN},
      {u"co-op", -1, u"coop", -1, 0, CSTR_GREATER_THAN},
      {u"co-op", -1, u"coop", -1, SORT_STRINGSORT, CSTR_LESS_THAN},  // the hyphen is a symbol
      {u"ＡＢＣ", -1, u"abc", -1, NORM_IGNOREWIDTH | NORM_IGNORECASE, CSTR_EQUAL},
      {u"a.b,c", -1, u"abc", -1, NORM_IGNORESYMBOLS, CSTR_EQUAL},
      {u"カナ", -1, u"かな", -1, NORM_IGNOREKANATYPE, CSTR_EQUAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.a) + " vs " + u8(c.b));
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, c.cch_a, c.b, c.cch_b), c.expected);
  }
  EXPECT_EQ(CSTR_LESS_THAN, 1);
  EXPECT_EQ(CSTR_EQUAL, 2);
  EXPECT_EQ(CSTR_GREATER_THAN, 3);

  SetLastError(0);
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, u"a", -2, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x80000000, u"a", -1, u"a", -1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

TEST_F(StringsTest, CompareStringOrdinalComparesCodeUnits) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    BOOL ignore_case;
    int expected;
  } cases[] = {
      {u"a", u"B", FALSE, CSTR_GREATER_THAN},  // 0x61 > 0x42
      {u"a", u"B", TRUE, CSTR_LESS_THAN},      // compared as upper case
      {u"_", u"a", TRUE, CSTR_GREATER_THAN},   // '_' 0x5F after 'A' 0x41
      {u"ORBM310.DLL", u"orbm310.dll", TRUE, CSTR_EQUAL},
      {u"Жидкость", u"жидкость", TRUE, CSTR_EQUAL},
      {u"ab", u"abc", FALSE, CSTR_LESS_THAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(u8(c.a) + " vs " + u8(c.b));
    EXPECT_EQ(CompareStringOrdinal(c.a, -1, c.b, -1, c.ignore_case), c.expected);
  }
  EXPECT_EQ(CompareStringOrdinal(u"abX", 2, u"abY", 2, FALSE), CSTR_EQUAL);
  SetLastError(0);
  EXPECT_EQ(CompareStringOrdinal(u"a", -1, nullptr, -1, FALSE), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(StringsTest, CharUpperAndLowerTakeStringsOrSingleCharacters) {
  WCHAR text[] = u"12mm Tape ÄÖü ж";
  EXPECT_EQ(CharUpperW(text), text);
  EXPECT_EQ(u8(text), "12MM TAPE ÄÖÜ Ж");
  EXPECT_EQ(CharLowerW(text), text);
  EXPECT_EQ(u8(text), "12mm tape äöü ж");
  // A pointer value below 0x10000 is one character, returned in the low word.
  auto single = CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(u'q')));
  EXPECT_EQ(reinterpret_cast<uintptr_t>(single), static_cast<uintptr_t>(u'Q'));
  WCHAR buf[] = u"abc\0def";
  EXPECT_EQ(CharUpperBuffW(buf, 7), 7u);  // the count, not the terminator, bounds it
  EXPECT_EQ(std::u16string(buf, 7), std::u16string(u"ABC\0DEF", 7));
}

TEST_F(StringsTest, CharNextKeepsCombiningMarksWithTheirLetter) {
  const WCHAR s[] = u"a\u030Ab";
  EXPECT_EQ(CharNextW(s), s + 2);
  EXPECT_EQ(CharNextW(s + 2), s + 3);
  EXPECT_EQ(CharNextW(s + 3), s + 3);  // stays on the terminator
  EXPECT_EQ(CharPrevW(s, s + 2), s);
  EXPECT_EQ(CharPrevW(s, s), s);
}
