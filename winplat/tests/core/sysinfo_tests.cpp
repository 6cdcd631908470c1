// OS version facts, VerifyVersionInfo, processor, names, folders and locale from the machine.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstring>
#include <filesystem>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

class SysInfoTest : public testkit::MachineTest {
 protected:
  // The process's environment and identity are rebuilt from machine.ini on a machine switch.
  void Reload() { winplat::UseMachine(root()); }
};

struct Want {
  DWORD major, minor;
  WORD sp_major;
  DWORD build;
  BYTE product_type;
};

BOOL verify(const Want& w, DWORD type_mask, BYTE condition = VER_GREATER_EQUAL) {
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  info.dwMajorVersion = w.major;
  info.dwMinorVersion = w.minor;
  info.wServicePackMajor = w.sp_major;
  info.dwBuildNumber = w.build;
  info.wProductType = w.product_type;
  DWORDLONG mask = 0;
  for (DWORD bit : {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_BUILDNUMBER})
    if (type_mask & bit) mask = VerSetConditionMask(mask, bit, condition);
  if (type_mask & VER_PRODUCT_TYPE) mask = VerSetConditionMask(mask, VER_PRODUCT_TYPE, VER_EQUAL);
  return VerifyVersionInfoW(&info, type_mask, mask);
}

constexpr DWORD kVersion = VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR;

struct VerifyCase {
  const char* what;
  Want want;
  DWORD type_mask;
  BYTE condition;
  bool holds;
};

void check_table(const VerifyCase* cases, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto& c = cases[i];
    SetLastError(0);
    EXPECT_EQ(verify(c.want, c.type_mask, c.condition), c.holds ? TRUE : FALSE) << c.what;
    if (!c.holds) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OLD_WIN_VERSION)) << c.what;
    }
  }
}

TEST_F(SysInfoTest, VerifyVersionInfoOnTheDefaultMachine) {
  const VerifyCase cases[] = {
      {"10.0 >= 6.3 (major decides)", {6, 3, 0, 0, 0}, kVersion, VER_GREATER_EQUAL, true},
      {"10.0 >= 10.0 build 22631", {10, 0, 0, 22631, 0}, kVersion | VER_BUILDNUMBER, VER_GREATER_EQUAL, true},
      {"build >= 22632", {10, 0, 0, 22632, 0}, kVersion | VER_BUILDNUMBER, VER_GREATER_EQUAL, false},
      {"10.0 >= 11.0", {11, 0, 0, 0, 0}, kVersion, VER_GREATER_EQUAL, false},
      {"10.0 == 10.0", {10, 0, 0, 0, 0}, VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL, true},
      {"10.0 < 10.0", {10, 0, 0, 0, 0}, VER_MAJORVERSION | VER_MINORVERSION, VER_LESS, false},
      {"10.0 <= 10.1", {10, 1, 0, 0, 0}, VER_MAJORVERSION | VER_MINORVERSION, VER_LESS_EQUAL, true},
      {"minor alone >= 1", {0, 1, 0, 0, 0}, VER_MINORVERSION, VER_GREATER_EQUAL, false},
      {"workstation", {0, 0, 0, 0, VER_NT_WORKSTATION}, VER_PRODUCT_TYPE, VER_EQUAL, true},
      {"server", {0, 0, 0, 0, VER_NT_SERVER}, VER_PRODUCT_TYPE, VER_EQUAL, false},
  };
  check_table(cases, std::size(cases));
}

TEST_F(SysInfoTest, VerifyVersionInfoOnASixOneServicePackOneServer) {
  winplat::SetMachineSetting("os", "MajorVersion", "6");
  winplat::SetMachineSetting("os", "MinorVersion", "1");
  winplat::SetMachineSetting("os", "BuildNumber", "7601");
  winplat::SetMachineSetting("os", "ServicePackMajor", "1");
  winplat::SetMachineSetting("os", "CSDVersion", "Service Pack 1");
  winplat::SetMachineSetting("os", "ProductType", "3");
  const VerifyCase cases[] = {
      {"6.1 SP1 >= 6.1 SP1", {6, 1, 1, 0, 0}, kVersion, VER_GREATER_EQUAL, true},
      {"6.1 SP1 >= 6.1 SP2", {6, 1, 2, 0, 0}, kVersion, VER_GREATER_EQUAL, false},
      {"6.1 SP1 >= 6.0 SP2 (minor decides)", {6, 0, 2, 0, 0}, kVersion, VER_GREATER_EQUAL, true},
      {"6.1 SP1 >= 5.1 SP2 (major decides)", {5, 1, 2, 0, 0}, kVersion, VER_GREATER_EQUAL, true},
      {"6.1 >= 6.2", {6, 2, 0, 0, 0}, kVersion, VER_GREATER_EQUAL, false},
      {"6.1 >= 6.3", {6, 3, 0, 0, 0}, kVersion, VER_GREATER_EQUAL, false},
      {"not a workstation", {0, 0, 0, 0, VER_NT_WORKSTATION}, VER_PRODUCT_TYPE, VER_EQUAL, false},
      {"a server", {0, 0, 0, 0, VER_NT_SERVER}, VER_PRODUCT_TYPE, VER_EQUAL, true},
  };
  check_table(cases, std::size(cases));
  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
  EXPECT_EQ(info.dwMajorVersion, 6u);
  EXPECT_EQ(info.dwMinorVersion, 1u);
  EXPECT_EQ(info.dwBuildNumber, 7601u);
  EXPECT_EQ(info.wServicePackMajor, 1);
  EXPECT_EQ(info.wProductType, VER_NT_SERVER);
  EXPECT_EQ(std::u16string(info.szCSDVersion), u"Service Pack 1");
}

TEST_F(SysInfoTest, ConditionMaskLayoutAndBadArguments) {
  ULONGLONG mask = VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL);
  EXPECT_EQ(mask, 0x18u);
  mask = VerSetConditionMask(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  mask = VerSetConditionMask(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  EXPECT_EQ(mask, 0x1801Bu);
  EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL), 0x200000u);
  EXPECT_EQ(VerSetConditionMask(0, VER_SUITENAME, VER_AND), ULONGLONG{6} << 18);
  EXPECT_EQ(VerSetConditionMask(0x18, VER_MINORVERSION, 0), 0x18u);

  OSVERSIONINFOEXW info{};
  info.dwOSVersionInfoSize = sizeof(info);
  SetLastError(0);
  EXPECT_FALSE(VerifyVersionInfoW(&info, 0, mask));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));
  SetLastError(0);
  EXPECT_FALSE(VerifyVersionInfoW(&info, VER_MAJORVERSION, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_ARGUMENTS));

  info.wSuiteMask = VER_SUITE_SINGLEUSERTS;
  EXPECT_TRUE(VerifyVersionInfoW(&info, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
  info.wSuiteMask = VER_SUITE_SINGLEUSERTS | VER_SUITE_ENTERPRISE;
  EXPECT_FALSE(VerifyVersionInfoW(&info, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
  EXPECT_TRUE(VerifyVersionInfoW(&info, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_OR)));
}

TEST_F(SysInfoTest, GetVersionExFillsTheRecordItsSizeNames) {
  struct Case {
    DWORD size;
    bool wide;
    BOOL ok;
  } cases[] = {
      {sizeof(OSVERSIONINFOW), true, TRUE},
      {sizeof(OSVERSIONINFOEXW), true, TRUE},
      {sizeof(OSVERSIONINFOA), true, FALSE},
      {sizeof(OSVERSIONINFOA), false, TRUE},
      {sizeof(OSVERSIONINFOEXA), false, TRUE},
      {sizeof(OSVERSIONINFOW), false, FALSE},
      {0, true, FALSE},
  };
  for (const auto& c : cases) {
    alignas(8) BYTE record[sizeof(OSVERSIONINFOEXW)];
    std::memset(record, 0xAB, sizeof(record));
    std::memcpy(record, &c.size, sizeof(DWORD));
    SetLastError(0);
    BOOL ok = c.wide ? GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(record))
                     : GetVersionExA(reinterpret_cast<LPOSVERSIONINFOA>(record));
    EXPECT_EQ(ok, c.ok) << c.size << (c.wide ? "W" : "A");
    if (!ok) {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
      continue;
    }
    auto* v = reinterpret_cast<OSVERSIONINFOA*>(record);  // the numbers share their offsets
    EXPECT_EQ(v->dwMajorVersion, 10u);
    EXPECT_EQ(v->dwMinorVersion, 0u);
    EXPECT_EQ(v->dwBuildNumber, 22631u);
    EXPECT_EQ(v->dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
    if (c.size < sizeof(OSVERSIONINFOEXW)) {
      EXPECT_EQ(record[c.size], 0xAB) << "wrote past " << c.size;
    }
  }
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof(ex);
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wProductType, VER_NT_WORKSTATION);
  EXPECT_EQ(ex.wSuiteMask, VER_SUITE_SINGLEUSERTS);
  RTL_OSVERSIONINFOEXW rtl{};
  rtl.dwOSVersionInfoSize = sizeof(rtl);
  EXPECT_EQ(RtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&rtl)), STATUS_SUCCESS);
  EXPECT_EQ(rtl.dwMajorVersion << 8 | rtl.dwMinorVersion, 0x0A00u);
  EXPECT_EQ(rtl.dwBuildNumber, 22631u);
}

TEST_F(SysInfoTest, ProcessorFollowsTheMachine) {
  struct Case {
    const char* processor;
    USHORT native_machine;
    WORD architecture;
  } cases[] = {{"ARM64", IMAGE_FILE_MACHINE_ARM64, PROCESSOR_ARCHITECTURE_ARM64},
               {"AMD64", IMAGE_FILE_MACHINE_AMD64, PROCESSOR_ARCHITECTURE_AMD64},
               {"x86", IMAGE_FILE_MACHINE_I386, PROCESSOR_ARCHITECTURE_INTEL},
               // No processor named, or one the machine does not know: 64-bit Arm.
               {"", IMAGE_FILE_MACHINE_ARM64, PROCESSOR_ARCHITECTURE_ARM64},
               {"IA64", IMAGE_FILE_MACHINE_ARM64, PROCESSOR_ARCHITECTURE_ARM64}};
  for (const auto& c : cases) {
    winplat::SetMachineSetting("os", "Processor", c.processor);
    USHORT process = 0xFFFF, native = 0;
    ASSERT_TRUE(IsWow64Process2(GetCurrentProcess(), &process, &native));
    EXPECT_EQ(process, IMAGE_FILE_MACHINE_UNKNOWN) << c.processor;
    EXPECT_EQ(native, c.native_machine) << c.processor;
    BOOL wow64 = TRUE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    EXPECT_FALSE(wow64);
    SYSTEM_INFO info{};
    GetNativeSystemInfo(&info);
    EXPECT_EQ(info.wProcessorArchitecture, c.architecture) << c.processor;
    EXPECT_EQ(info.dwPageSize, 4096u);
    EXPECT_EQ(info.dwAllocationGranularity, 65536u);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
  }
}

TEST_F(SysInfoTest, ComputerNameBufferProtocol) {
  WCHAR buffer[64];
  DWORD size = 0;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameW(nullptr, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 10u);  // "ORBELL-PC" and the NUL
  size = 9;
  EXPECT_FALSE(GetComputerNameW(buffer, &size));
  EXPECT_EQ(size, 10u);
  size = 10;
  ASSERT_TRUE(GetComputerNameW(buffer, &size));
  EXPECT_EQ(size, 9u);
  EXPECT_EQ(std::u16string(buffer), u"ORBELL-PC");

  // NetBIOS names are upper case and at most 15 characters; the DNS host name is kept whole.
  winplat::SetMachineSetting("machine", "ComputerName", "label-station-0042");
  size = 64;
  ASSERT_TRUE(GetComputerNameW(buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"LABEL-STATION-0");
  EXPECT_EQ(size, static_cast<DWORD>(MAX_COMPUTERNAME_LENGTH));
  size = 3;
  SetLastError(0);
  EXPECT_FALSE(GetComputerNameExW(ComputerNameDnsHostname, buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
  EXPECT_EQ(size, 19u);
  ASSERT_TRUE(GetComputerNameExW(ComputerNameDnsHostname, buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"label-station-0042");
  size = 64;
  ASSERT_TRUE(GetComputerNameExW(ComputerNamePhysicalNetBIOS, buffer, &size));
  EXPECT_EQ(std::u16string(buffer), u"LABEL-STATION-0");
  char narrow[64];
  size = 64;
  ASSERT_TRUE(GetComputerNameA(narrow, &size));
  EXPECT_STREQ(narrow, "LABEL-STATION-0");
}

TEST_F(SysInfoTest, UserNameCountsTheNul) {
  WCHAR buffer[UNLEN + 1];
  DWORD size = 2;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(buffer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 5u);  // "User" and the NUL
  ASSERT_TRUE(GetUserNameW(buffer, &size));
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(std::u16string(buffer), u"User");
  char narrow[UNLEN + 1];
  size = UNLEN + 1;
  ASSERT_TRUE(GetUserNameA(narrow, &size));
  EXPECT_STREQ(narrow, "User");
  EXPECT_EQ(size, 5u);
}

TEST_F(SysInfoTest, FolderQueriesReturnLengthOrNeededSize) {
  struct Case {
    UINT (*query)(LPWSTR, UINT);
    const char16_t* path;
  } cases[] = {{GetSystemDirectoryW, u"C:\\Windows\\system32"},
               {GetWindowsDirectoryW, u"C:\\Windows"},
               {GetSystemWindowsDirectoryW, u"C:\\Windows"}};
  for (const auto& c : cases) {
    auto length = static_cast<UINT>(std::char_traits<char16_t>::length(c.path));
    WCHAR buffer[MAX_PATH];
    EXPECT_EQ(c.query(nullptr, 0), length + 1);
    EXPECT_EQ(c.query(buffer, length), length + 1);  // no room for the NUL
    EXPECT_EQ(c.query(buffer, length + 1), length);
    EXPECT_EQ(std::u16string(buffer), c.path);
  }
  char narrow[MAX_PATH];
  EXPECT_EQ(GetSystemDirectoryA(narrow, MAX_PATH), 19u);
  EXPECT_STREQ(narrow, "C:\\Windows\\system32");
}

TEST_F(SysInfoTest, TempPathIsPerUserAndExists) {
  struct Case {
    const char* user;
    const char16_t* path;
  } cases[] = {{"User", u"C:\\Users\\User\\AppData\\Local\\Temp\\"},
               {"Guest", u"C:\\Users\\Guest\\AppData\\Local\\Temp\\"},
               {"SYSTEM", u"C:\\Windows\\Temp\\"}};
  for (const auto& c : cases) {
    winplat::SetMachineSetting("machine", "User", c.user);
    Reload();
    WCHAR buffer[MAX_PATH];
    auto length = static_cast<DWORD>(std::char_traits<char16_t>::length(c.path));
    EXPECT_EQ(GetTempPathW(0, nullptr), length + 1) << c.user;
    ASSERT_EQ(GetTempPathW(MAX_PATH, buffer), length) << c.user;
    EXPECT_EQ(std::u16string(buffer), c.path);
    EXPECT_TRUE(std::filesystem::is_directory(host(c.path))) << c.user;
  }
  // TMP decides, as on Windows.
  ASSERT_TRUE(SetEnvironmentVariableW(u"TMP", u"C:\\Work\\scratch"));
  WCHAR buffer[MAX_PATH];
  ASSERT_EQ(GetTempPathW(MAX_PATH, buffer), 16u);
  EXPECT_EQ(std::u16string(buffer), u"C:\\Work\\scratch\\");
  EXPECT_TRUE(std::filesystem::is_directory(host(u"C:\\Work\\scratch")));
}

TEST_F(SysInfoTest, LocaleComesFromTheMachine) {
  EXPECT_EQ(GetUserDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetSystemDefaultLCID(), 0x0411u);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  winplat::SetMachineSetting("machine", "Locale", "0x0409");
  EXPECT_EQ(GetUserDefaultLCID(), 0x0409u);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0409);
}

}  // namespace
