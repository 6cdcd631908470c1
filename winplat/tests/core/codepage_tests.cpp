// MultiByteToWideChar / WideCharToMultiByte with Windows' CP932, 1252 and UTF-8 behaviour.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <string>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;

namespace {

class CodePageTest : public testkit::MachineTest {};

std::u16string to_wide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

struct Narrow {
  std::string bytes;
  BOOL used_default;
};

Narrow to_narrow(UINT cp, const std::u16string& text, DWORD flags = 0, const char* default_char = nullptr) {
  BOOL used = 2;  // neither TRUE nor FALSE: the call must set it
  int n = WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), nullptr, 0, default_char, &used);
  std::string out(static_cast<size_t>(n), '\0');
  used = 2;
  EXPECT_EQ(
      WideCharToMultiByte(cp, flags, text.data(), static_cast<int>(text.size()), out.data(), n, default_char, &used),
      n);
  return {out, used};
}

std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

TEST_F(CodePageTest, Cp932RoundTripsLabelTextsWithExactBytes) {
  struct Case {
    const char* text;
    std::string sjis;
    BOOL used_default;
    const char* back;  // what the bytes convert back to
  } cases[] = {
      {"12mmテープ", bytes({'1', '2', 'm', 'm', 0x83, 0x65, 0x81, 0x5B, 0x83, 0x76}), FALSE, "12mmテープ"},
      {"24mm(ｹｰﾌﾞﾙ用)", bytes({'2', '4', 'm', 'm', '(', 0xB9, 0xB0, 0xCC, 0xDE, 0xD9, 0x97, 0x70, ')'}), FALSE,
       "24mm(ｹｰﾌﾞﾙ用)"},
      {"PANDUIT 回転ﾗﾍﾞﾙ Ø4.1~5.6", "PANDUIT " + bytes({0x89, 0xF1, 0x93, 0x5D, 0xD7, 0xCD, 0xDE, 0xD9}) + " ?4.1~5.6",
       TRUE, "PANDUIT 回転ﾗﾍﾞﾙ ?4.1~5.6"},
      {"\\~", "\\~", FALSE, "\\~"},  // CP932 keeps ASCII: 0x5C is a backslash, 0x7E a tilde
      {"①Ⅰ≒￢", bytes({0x87, 0x40, 0x87, 0x54, 0x81, 0xE0, 0x81, 0xCA}), FALSE, "①Ⅰ≒￢"},
  };
  for (const auto& c : cases) {
    Narrow n = to_narrow(932, u16(c.text));
    EXPECT_TRUE(testkit::BytesEqual({reinterpret_cast<const uint8_t*>(c.sjis.data()), c.sjis.size()},
                                    {reinterpret_cast<const uint8_t*>(n.bytes.data()), n.bytes.size()}))
        << c.text;
    EXPECT_EQ(n.used_default, c.used_default) << c.text;
    EXPECT_EQ(to_wide(932, c.sjis), u16(c.back)) << c.text;
  }
}

TEST_F(CodePageTest, Cp932ExtensionsDecodeAndEncodeAsWindows) {
  struct Case {
    std::string sjis;
    char16_t unit;
  } decode[] = {
      {"\x5C", u'\\'},
      {"\x7E", u'~'},
      {bytes({0xB1}), u'ｱ'},
      {bytes({0x81, 0x5F}), u'＼'},
      {bytes({0x81, 0x60}), u'～'},
      {bytes({0x81, 0x7C}), u'－'},
      {bytes({0x87, 0x9A}), u'∵'},
      {bytes({0xED, 0x40}), u'纊'},
      {bytes({0xFA, 0x40}), u'ⅰ'},
      {bytes({0xF0, 0x40}), u'\xE000'},
  };
  for (const auto& c : decode) EXPECT_EQ(to_wide(932, c.sjis), std::u16string(1, c.unit)) << c.sjis;
  // Characters with several codes are written with the one Windows prefers.
  struct Back {
    char16_t unit;
    std::string sjis;
  } encode[] = {
      {u'∵', bytes({0x81, 0xE6})}, {u'纊', bytes({0xFA, 0x5C})}, {u'ⅰ', bytes({0xFA, 0x40})},
      {u'№', bytes({0x87, 0x82})}, {u'㈱', bytes({0x87, 0x8A})},
  };
  for (const auto& c : encode) EXPECT_EQ(to_narrow(932, std::u16string(1, c.unit)).bytes, c.sjis) << c.sjis;
}

TEST_F(CodePageTest, BestFitAndDefaultCharacters) {
  struct Case {
    UINT cp;
    const char* text;
    DWORD flags;
    const char* default_char;
    std::string expected;
    BOOL used_default;
  } cases[] = {
      {932, "¥", 0, nullptr, "\\", FALSE},
      {932, "¥", WC_NO_BEST_FIT_CHARS, nullptr, "?", TRUE},
      {932, "aØb", 0, "*", "a*b", TRUE},
      {932, "Ø", 0, "\x81\x45", bytes({0x81, 0x45}), TRUE},  // a double-byte default character
      {1252, "＂x＂", 0, nullptr, "\"x\"", FALSE},
      {1252, "＂", WC_NO_BEST_FIT_CHARS, nullptr, "?", TRUE},
      {1252, "€Ø", 0, nullptr, bytes({0x80, 0xD8}), FALSE},
      {1252, "テ", 0, nullptr, "?", TRUE},
      {20127, "aé", WC_NO_BEST_FIT_CHARS, nullptr, "a?", TRUE},
  };
  for (const auto& c : cases) {
    Narrow n = to_narrow(c.cp, u16(c.text), c.flags, c.default_char);
    EXPECT_EQ(n.bytes, c.expected) << c.cp << " " << c.text;
    EXPECT_EQ(n.used_default, c.used_default) << c.cp << " " << c.text;
  }
}

TEST_F(CodePageTest, SizesTerminatorsAndShortBuffers) {
  const char* sjis = "\x83\x65\x81\x5B";                            // "テー"
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, nullptr, 0), 3);  // the NUL counts
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, 4, nullptr, 0), 2);
  WCHAR wide[3] = {u'x', u'x', u'x'};
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, wide, 3), 3);
  EXPECT_EQ(std::u16string(wide, 3), std::u16string(u"テー\0", 3));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, wide, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  EXPECT_EQ(WideCharToMultiByte(932, 0, u"テー", -1, nullptr, 0, nullptr, nullptr), 5);
  char narrow[5];
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"テー", -1, narrow, 5, nullptr, nullptr), 5);
  EXPECT_STREQ(narrow, sjis);
  // A double-byte character is never split: 3 bytes hold only the first one.
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"テー", 2, narrow, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePageTest, InvalidInputWithAndWithoutMbErrInvalidChars) {
  struct Case {
    UINT cp;
    std::string in;
    std::u16string lenient;
  } cases[] = {
      {932, bytes({'a', 0x83}), u"a・"},                            // lone lead byte at the end
      {932, bytes({0x83, 0x20}), u"・ "},                           // lead byte without a trail byte
      {932, bytes({0x85, 0x40}), u"・"},                            // an unassigned double-byte code
      {CP_UTF8, bytes({'a', 0xC3}), u"a\xFFFD"},                    // truncated sequence
      {CP_UTF8, bytes({0xED, 0xA0, 0x80}), u"\xFFFD\xFFFD\xFFFD"},  // an encoded surrogate
      {CP_UTF8, bytes({0xC0, 0xAF}), u"\xFFFD\xFFFD"},              // overlong
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_wide(c.cp, c.in), c.lenient) << c.cp << " " << c.in;
    SetLastError(0);
    WCHAR out[8];
    EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, c.in.data(), static_cast<int>(c.in.size()), out, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.cp << " " << c.in;
  }
}

TEST_F(CodePageTest, Cp1252AndUtf8Mappings) {
  EXPECT_EQ(to_wide(1252, bytes({0x80, 0x81, 0x9F, 0xD8})), u"€\x0081ŸØ");
  EXPECT_EQ(to_narrow(1252, u"€").bytes, bytes({0x80}));
  EXPECT_EQ(to_wide(CP_UTF8, "テ😀"), u"テ\xD83D\xDE00");
  char out[16];
  int n = WideCharToMultiByte(CP_UTF8, 0, u"テ\xD83D\xDE00", -1, out, sizeof(out), nullptr, nullptr);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), std::string("テ😀", sizeof("テ😀")));
  // An unpaired surrogate becomes U+FFFD, or fails with WC_ERR_INVALID_CHARS.
  n = WideCharToMultiByte(CP_UTF8, 0, u"a\xD800", 2, out, sizeof(out), nullptr, nullptr);
  EXPECT_EQ(std::string(out, static_cast<size_t>(n)), "a\xEF\xBF\xBD");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"a\xD800", 2, out, sizeof(out), nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST_F(CodePageTest, ArgumentAndFlagErrors) {
  char out[8];
  WCHAR wout[8];
  BOOL used = FALSE;
  struct Case {
    const char* what;
    int result;
    DWORD error;
  } cases[] = {
      {"UTF-8 with lpUsedDefaultChar", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &used),
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with lpDefaultChar", WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, "?", nullptr),
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with best-fit flag",
       WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, out, 8, nullptr, nullptr), ERROR_INVALID_FLAGS},
      {"932 with WC_ERR_INVALID_CHARS",
       WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, u"a", 1, out, 8, nullptr, nullptr), ERROR_INVALID_FLAGS},
      {"unknown MB flag", MultiByteToWideChar(932, 0x100, "a", 1, wout, 8), ERROR_INVALID_FLAGS},
      {"precomposed and composite", MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_COMPOSITE, "a", 1, wout, 8),
       ERROR_INVALID_FLAGS},
      {"UTF-8 with MB_PRECOMPOSED", MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wout, 8), ERROR_INVALID_FLAGS},
      {"empty input", MultiByteToWideChar(932, 0, "a", 0, wout, 8), ERROR_INVALID_PARAMETER},
      {"NULL input", MultiByteToWideChar(932, 0, nullptr, -1, wout, 8), ERROR_INVALID_PARAMETER},
      {"NULL output with a size", MultiByteToWideChar(932, 0, "a", 1, nullptr, 8), ERROR_INVALID_PARAMETER},
      {"unknown code page", MultiByteToWideChar(12345, 0, "a", 1, wout, 8), ERROR_INVALID_PARAMETER},
      {"negative output size", WideCharToMultiByte(932, 0, u"a", 1, out, -1, nullptr, nullptr),
       ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.result, 0) << c.what;
  }
  // Errors are checked one call at a time so each call's last error is its own.
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a", 1, out, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(932, WC_ERR_INVALID_CHARS, u"a", 1, out, 8, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "a", 1, wout, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(CodePageTest, AnsiCodePageComesFromTheMachine) {
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  EXPECT_TRUE(IsDBCSLeadByte(0x81));
  EXPECT_FALSE(IsDBCSLeadByte(0xA1));  // half-width katakana are single bytes
  EXPECT_EQ(to_wide(CP_ACP, "\x83\x65"), u"テ");
  winplat::SetMachineSetting("machine", "AnsiCodePage", "1252");
  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(to_wide(CP_ACP, "\x80"), u"€");
  EXPECT_EQ(to_wide(CP_THREAD_ACP, "\x80"), u"€");
  EXPECT_FALSE(IsDBCSLeadByte(0x81));
  EXPECT_TRUE(IsDBCSLeadByteEx(932, 0xFC));
}

TEST_F(CodePageTest, CodePageInfo) {
  CPINFO info{};
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  const BYTE leads[MAX_LEADBYTES] = {0x81, 0x9F, 0xE0, 0xFC};
  EXPECT_EQ(std::vector<BYTE>(info.LeadByte, info.LeadByte + MAX_LEADBYTES),
            std::vector<BYTE>(leads, leads + MAX_LEADBYTES));
  ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
  EXPECT_EQ(info.MaxCharSize, 4u);
  ASSERT_TRUE(GetCPInfo(1252, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.LeadByte[0], 0);
  for (UINT valid : {932u, 1252u, 20127u, 65001u}) EXPECT_TRUE(IsValidCodePage(valid)) << valid;
  EXPECT_FALSE(IsValidCodePage(12345));
  SetLastError(0);
  EXPECT_FALSE(GetCPInfo(12345, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
