#include "core/sysinfo_facts.h"

#include <winplat/control.h>

#include <algorithm>
#include <string_view>

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::sysinfo {
namespace {

DWORD os_int(std::string_view key, int fallback) { return static_cast<DWORD>(MachineSettingInt("os", key, fallback)); }

struct ProcessorRow {
  const char* key;
  Processor processor;
};
constexpr ProcessorRow kProcessors[] = {
    {"ARM64", {PROCESSOR_ARCHITECTURE_ARM64, IMAGE_FILE_MACHINE_ARM64, u"ARM64"}},
    {"AMD64", {PROCESSOR_ARCHITECTURE_AMD64, IMAGE_FILE_MACHINE_AMD64, u"AMD64"}},
    {"X64", {PROCESSOR_ARCHITECTURE_AMD64, IMAGE_FILE_MACHINE_AMD64, u"AMD64"}},
    {"X86", {PROCESSOR_ARCHITECTURE_INTEL, IMAGE_FILE_MACHINE_I386, u"x86"}},
};

}  // namespace

OsFacts os_facts() {
  OsFacts f{};
  f.major = os_int("MajorVersion", 10);
  f.minor = os_int("MinorVersion", 0);
  f.build = os_int("BuildNumber", 22631);
  f.platform = os_int("PlatformId", VER_PLATFORM_WIN32_NT);
  f.sp_major = static_cast<WORD>(os_int("ServicePackMajor", 0));
  f.sp_minor = static_cast<WORD>(os_int("ServicePackMinor", 0));
  f.suite_mask = static_cast<WORD>(os_int("SuiteMask", VER_SUITE_SINGLEUSERTS));
  f.product_type = static_cast<BYTE>(os_int("ProductType", VER_NT_WORKSTATION));
  f.csd = from_utf8(MachineSetting("os", "CSDVersion"));
  return f;
}

Processor processor() {
  std::string name = MachineSetting("os", "Processor", "ARM64");
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
  for (const auto& row : kProcessors)
    if (name == row.key) return row.processor;
  return kProcessors[0].processor;
}

DWORD processor_count() { return std::clamp<DWORD>(os_int("NumberOfProcessors", 8), 1, 64); }

std::u16string dns_host_name() { return from_utf8(MachineSetting("machine", "ComputerName", "ORBELL-PC")); }

std::u16string netbios_name() {
  std::u16string name = fold_upper(dns_host_name());
  if (name.size() > MAX_COMPUTERNAME_LENGTH) name.resize(MAX_COMPUTERNAME_LENGTH);
  return name;
}

std::u16string user_name() { return from_utf8(machine::effective_identity().user); }

bool is_system_account() { return equal_nocase(user_name(), u"SYSTEM"); }

std::u16string user_profile() {
  if (is_system_account()) return u"C:\\Windows\\system32\\config\\systemprofile";
  return u"C:\\Users\\" + user_name();
}

std::u16string default_temp() {
  if (is_system_account()) return u"C:\\Windows\\Temp";
  return user_profile() + u"\\AppData\\Local\\Temp";
}

}  // namespace winplat::sysinfo
