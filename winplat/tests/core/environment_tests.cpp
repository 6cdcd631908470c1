// The process's Windows environment: built from the machine, names without case, Windows' size rules.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstdlib>
#include <vector>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

using testkit::u16;

namespace {

class EnvironmentTest : public testkit::MachineTest {};

std::optional<std::u16string> get(const char16_t* name) {
  WCHAR buffer[1024];
  SetLastError(0);
  DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
  if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
  return std::u16string(buffer, n);
}

TEST_F(EnvironmentTest, DefaultsDescribeTheMachineAndUser) {
  struct Case {
    const char16_t* name;
    const char16_t* value;
  } cases[] = {
      {u"SystemRoot", u"C:\\Windows"},
      {u"windir", u"C:\\Windows"},
      {u"SystemDrive", u"C:"},
      {u"TEMP", u"C:\\Users\\User\\AppData\\Local\\Temp"},
      {u"TMP", u"C:\\Users\\User\\AppData\\Local\\Temp"},
      {u"USERNAME", u"User"},
      {u"USERPROFILE", u"C:\\Users\\User"},
      {u"APPDATA", u"C:\\Users\\User\\AppData\\Roaming"},
      {u"LOCALAPPDATA", u"C:\\Users\\User\\AppData\\Local"},
      {u"ProgramFiles", u"C:\\Program Files"},
      {u"ProgramData", u"C:\\ProgramData"},
      {u"ALLUSERSPROFILE", u"C:\\ProgramData"},
      {u"COMPUTERNAME", u"ORBELL-PC"},
      {u"PROCESSOR_ARCHITECTURE", u"ARM64"},
      {u"OS", u"Windows_NT"},
      {u"systemroot", u"C:\\Windows"},  // names compare without case
  };
  for (const auto& c : cases) EXPECT_EQ(get(c.name), std::u16string(c.value)) << testkit::u8(c.name);
  auto path = get(u"PATH");
  ASSERT_TRUE(path);
  EXPECT_EQ(path->rfind(u"C:\\Windows\\system32;", 0), 0u) << testkit::u8(*path);
}

TEST_F(EnvironmentTest, SeparateFromTheHostEnvironment) {
  ASSERT_NE(std::getenv("ORBELL_MACHINE"), nullptr);
  EXPECT_FALSE(get(u"ORBELL_MACHINE"));
  EXPECT_FALSE(get(u"HOME"));
  ASSERT_TRUE(SetEnvironmentVariableW(u"ORBELL_PROBE", u"1"));
  EXPECT_EQ(std::getenv("ORBELL_PROBE"), nullptr);
}

TEST_F(EnvironmentTest, GetSetAndDeleteWithWindowsSizes) {
  WCHAR buffer[16];
  EXPECT_EQ(GetEnvironmentVariableW(u"OS", nullptr, 0), 11u);  // "Windows_NT" and the NUL
  EXPECT_EQ(GetEnvironmentVariableW(u"OS", buffer, 10), 11u);
  EXPECT_EQ(GetEnvironmentVariableW(u"OS", buffer, 11), 10u);
  EXPECT_EQ(std::u16string(buffer), u"Windows_NT");

  ASSERT_TRUE(SetEnvironmentVariableW(u"LabelTape", u"12mm"));
  EXPECT_EQ(get(u"LABELTAPE"), u"12mm");
  ASSERT_TRUE(SetEnvironmentVariableW(u"LABELTAPE", u"24mm"));  // same variable
  EXPECT_EQ(get(u"labeltape"), u"24mm");
  ASSERT_TRUE(SetEnvironmentVariableW(u"LabelTape", nullptr));
  EXPECT_FALSE(get(u"LabelTape"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));

  ASSERT_TRUE(SetEnvironmentVariableW(u"Empty", u""));
  SetLastError(ERROR_INVALID_DATA);
  EXPECT_EQ(GetEnvironmentVariableW(u"Empty", buffer, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  for (const char16_t* bad : {u"", u"A=B"}) {
    SetLastError(0);
    EXPECT_FALSE(SetEnvironmentVariableW(bad, u"x")) << testkit::u8(bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  char narrow[32];
  ASSERT_TRUE(SetEnvironmentVariableA("Tape", "\x83\x65"));  // CP932 "テ"
  EXPECT_EQ(get(u"Tape"), u"テ");
  EXPECT_EQ(GetEnvironmentVariableA("Tape", narrow, 32), 2u);
  EXPECT_STREQ(narrow, "\x83\x65");
}

TEST_F(EnvironmentTest, ExpandEnvironmentStrings) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"%SystemRoot%\\system32\\spool", u"C:\\Windows\\system32\\spool"},
      {u"%username%@%COMPUTERNAME%", u"User@ORBELL-PC"},
      {u"%NO_SUCH_VARIABLE%\\x", u"%NO_SUCH_VARIABLE%\\x"},
      {u"100%", u"100%"},
      {u"%%", u"%%"},
      {u"plain", u"plain"},
      {u"", u""},
  };
  for (const auto& c : cases) {
    WCHAR buffer[MAX_PATH];
    auto expected = std::u16string(c.out);
    EXPECT_EQ(ExpandEnvironmentStringsW(c.in, buffer, MAX_PATH), expected.size() + 1) << testkit::u8(c.in);
    EXPECT_EQ(std::u16string(buffer), expected);
  }
  WCHAR small[4];
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%OS%", small, 4), 11u);  // the size needed, with the NUL
  EXPECT_EQ(ExpandEnvironmentStringsW(u"%OS%", nullptr, 0), 11u);
  char narrow[MAX_PATH];
  EXPECT_EQ(ExpandEnvironmentStringsA("%windir%\\Temp", narrow, MAX_PATH), 16u);
  EXPECT_STREQ(narrow, "C:\\Windows\\Temp");
}

TEST_F(EnvironmentTest, EnvironmentBlockIsSortedAndDoubleNulTerminated) {
  ASSERT_TRUE(SetEnvironmentVariableW(u"aaa_first", u"1"));
  LPWCH block = GetEnvironmentStringsW();
  ASSERT_NE(block, nullptr);
  std::vector<std::u16string> entries;
  for (const WCHAR* p = block; *p; p += entries.back().size() + 1) entries.emplace_back(p);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries.front(), u"aaa_first=1");
  EXPECT_NE(std::find(entries.begin(), entries.end(), u"OS=Windows_NT"), entries.end());
  EXPECT_TRUE(FreeEnvironmentStringsW(block));
  // A second free of the same block is refused.
  EXPECT_FALSE(FreeEnvironmentStringsW(block));
}

}  // namespace
