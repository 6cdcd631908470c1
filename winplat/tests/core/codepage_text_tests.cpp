// winplat's one conversion helper for its A functions: whole strings, arguments that may be NULL, and
// fixed fields that keep whole characters, in the machine's ANSI code page (932 here unless set).
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <string>

#include "core/codepage_text.h"
#include "testkit/machine_test.h"

namespace cp = winplat::codepage;

namespace {

class CodePageTextTest : public testkit::MachineTest {};

TEST_F(CodePageTextTest, WholeStringsConvertEveryUnitNulsIncluded) {
  struct Case {
    const char* acp;
    std::string narrow;
    std::u16string wide;
  } cases[] = {
      {"932", "12mm\x83\x65\x81\x5B\x83\x76", u"12mmテープ"},
      {"932", std::string("a\0\x83\x65\0", 5), std::u16string(u"a\0テ\0", 4)},  // a REG_MULTI_SZ converts whole
      {"1252", "\x80\xD8~", u"€Ø~"},
      {"932", "", u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.acp);
    winplat::SetMachineSetting("machine", "AnsiCodePage", c.acp);
    EXPECT_EQ(cp::to_wide(std::string_view(c.narrow)), c.wide);
    EXPECT_EQ(cp::to_narrow(std::u16string_view(c.wide)), c.narrow);
  }
}

TEST_F(CodePageTextTest, WhatDoesNotConvertBecomesTheDefaultCharacter) {
  struct Case {
    UINT code_page;
    std::string narrow;
    std::u16string wide;
  } to_wide_cases[] =
      {
          {932, "a\x83", u"a・"},    // a lone lead byte at the end
          {932, "\x85\x40", u"・"},  // an unassigned double-byte code
      },
    to_narrow_cases[] = {
        {932, "?4.1", u"Ø4.1"},
        {1252, "?", u"テ"},
    };
  for (const auto& c : to_wide_cases) EXPECT_EQ(cp::to_wide(std::string_view(c.narrow), c.code_page), c.wide);
  for (const auto& c : to_narrow_cases) EXPECT_EQ(cp::to_narrow(std::u16string_view(c.wide), c.code_page), c.narrow);
}

TEST_F(CodePageTextTest, NullArgumentsStayNullAndNothingTouchesTheLastError) {
  SetLastError(0xDEADBEEF);
  EXPECT_EQ(cp::WideArg(nullptr).get(), nullptr);
  cp::WideArg empty("");
  ASSERT_NE(empty.get(), nullptr);
  EXPECT_EQ(std::u16string(empty.get()), u"");
  EXPECT_EQ(std::u16string(cp::WideArg("\x83\x65").get()), u"テ");
  EXPECT_EQ(cp::to_wide(static_cast<const char*>(nullptr)), u"");
  EXPECT_EQ(cp::to_narrow(static_cast<const WCHAR*>(nullptr)), "");
  char field[4];
  EXPECT_FALSE(cp::narrow_into(u"テテ", field, sizeof field).complete);
  EXPECT_EQ(GetLastError(), 0xDEADBEEFu);
}

TEST_F(CodePageTextTest, FixedFieldsKeepWholeCharactersAndAreAlwaysTerminated) {
  const std::string tape = "\x83\x65\x81\x5B\x83\x76";  // "テープ", 6 bytes
  struct Case {
    UINT code_page;
    std::u16string text;
    size_t size;
    std::string field;  // what stands before the terminator
    bool complete;
  } cases[] = {
      {932, u"テープ", 8, tape, true},                // needed + 1
      {932, u"テープ", 7, tape, true},                // needed: 6 bytes and the NUL
      {932, u"テープ", 6, tape.substr(0, 4), false},  // needed - 1: "プ" does not fit whole
      {932, u"aテ", 3, "a", false},                   // a lead byte never ends the field
      {932, u"テ", 1, "", false},
      {1252, u"abc", 3, "ab", false},
      {1252, u"", 1, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.code_page << " size " << c.size);
    std::string field(c.size + 1, '\x7F');
    auto fit = cp::narrow_into(c.text, field.data(), c.size, c.code_page);
    EXPECT_EQ(fit.bytes, c.field.size());
    EXPECT_EQ(fit.complete, c.complete);
    EXPECT_EQ(field.substr(0, fit.bytes), c.field);
    EXPECT_EQ(field[fit.bytes], '\0');
    EXPECT_EQ(field[c.size], '\x7F');  // nothing past the field
  }
  char untouched = '\x7F';
  EXPECT_EQ(cp::narrow_into(u"a", &untouched, 0).bytes, 0u);
  EXPECT_EQ(untouched, '\x7F');
  EXPECT_EQ(cp::fitting_units(u"テa", 1, 932), 0u);
  EXPECT_EQ(cp::fitting_units(u"テa", 2, 932), 1u);
  EXPECT_EQ(cp::fitting_units(u"テa", 3, 932), 2u);
}

}  // namespace
