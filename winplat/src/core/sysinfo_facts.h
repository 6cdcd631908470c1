// The OS and processor facts of machine.ini [os], and the names and folders derived from the machine.
#pragma once
#include <windows.h>

#include <string>

namespace winplat::sysinfo {

struct OsFacts {
  DWORD major, minor, build, platform;
  WORD sp_major, sp_minor, suite_mask;
  BYTE product_type;
  std::u16string csd;
};
OsFacts os_facts();

struct Processor {
  WORD architecture;     // PROCESSOR_ARCHITECTURE_*
  USHORT machine;        // IMAGE_FILE_MACHINE_*
  const char16_t* name;  // PROCESSOR_ARCHITECTURE environment value
};
Processor processor();
DWORD processor_count();

// The NetBIOS name (upper case, at most MAX_COMPUTERNAME_LENGTH) and the DNS host name.
std::u16string netbios_name();
std::u16string dns_host_name();
std::u16string user_name();
bool is_system_account();
// "C:\Users\<user>", or the system profile for SYSTEM.
std::u16string user_profile();
// The default temporary folder of the account, without a trailing backslash.
std::u16string default_temp();

inline constexpr char16_t kWindowsDir[] = u"C:\\Windows";
inline constexpr char16_t kSystemDir[] = u"C:\\Windows\\system32";
inline constexpr char16_t kWow64Dir[] = u"C:\\Windows\\SysWOW64";

// Copies text into a buffer of `size` units the way the folder queries do: the length without the NUL
// when it fits, else the size needed including the NUL (nothing written).
template <class C>
UINT copy_folder(const std::basic_string<C>& text, C* buffer, UINT size) {
  if (!buffer || size <= text.size()) return static_cast<UINT>(text.size() + 1);
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  return static_cast<UINT>(text.size());
}

}  // namespace winplat::sysinfo
