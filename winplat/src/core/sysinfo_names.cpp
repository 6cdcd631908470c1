// Computer and user names with their buffer protocols: GetComputerName reports the size needed (with the
// NUL) as ERROR_BUFFER_OVERFLOW, GetComputerNameEx as ERROR_MORE_DATA, GetUserName as
// ERROR_INSUFFICIENT_BUFFER, and only GetUserName counts the NUL on success.
#include <windows.h>

#include <string>

#include "base/api_edge.h"
#include "core/codepage_text.h"
#include "core/sysinfo_facts.h"

namespace si = winplat::sysinfo;

namespace {

template <class C>
BOOL copy_name(const std::basic_string<C>& text, C* buffer, LPDWORD size, DWORD too_small, bool count_nul) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto needed = static_cast<DWORD>(text.size() + 1);
  if (!buffer || *size < needed) {
    *size = needed;
    SetLastError(too_small);
    return FALSE;
  }
  text.copy(buffer, text.size());
  buffer[text.size()] = 0;
  *size = count_nul ? needed : needed - 1;
  return TRUE;
}

// The name of each format; false for a value that is not a format.
bool name_of(COMPUTER_NAME_FORMAT format, std::u16string& name) {
  switch (format) {
    case ComputerNameNetBIOS:
    case ComputerNamePhysicalNetBIOS:
      name = si::netbios_name();
      return true;
    case ComputerNameDnsHostname:
    case ComputerNamePhysicalDnsHostname:
    case ComputerNameDnsFullyQualified:
    case ComputerNamePhysicalDnsFullyQualified:
      name = si::dns_host_name();
      return true;  // no domain
    case ComputerNameDnsDomain:
    case ComputerNamePhysicalDnsDomain:
      name.clear();
      return true;
    default:
      return false;
  }
}

}  // namespace

WINBASEAPI BOOL WINAPI GetComputerNameW(LPWSTR lpBuffer, LPDWORD nSize) {
  return winplat::edge::call("GetComputerNameW", FALSE, [&]() -> BOOL {
  return copy_name(si::netbios_name(), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
  });
}

WINBASEAPI BOOL WINAPI GetComputerNameA(LPSTR lpBuffer, LPDWORD nSize) {
  return winplat::edge::call("GetComputerNameA", FALSE, [&]() -> BOOL {
  return copy_name(winplat::codepage::to_narrow(si::netbios_name()), lpBuffer, nSize, ERROR_BUFFER_OVERFLOW, false);
  });
}

WINBASEAPI BOOL WINAPI GetComputerNameExW(COMPUTER_NAME_FORMAT NameType, LPWSTR lpBuffer, LPDWORD nSize) {
  return winplat::edge::call("GetComputerNameExW", FALSE, [&]() -> BOOL {
  std::u16string name;
  if (!name_of(NameType, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copy_name(name, lpBuffer, nSize, ERROR_MORE_DATA, false);
  });
}

WINBASEAPI BOOL WINAPI GetComputerNameExA(COMPUTER_NAME_FORMAT NameType, LPSTR lpBuffer, LPDWORD nSize) {
  return winplat::edge::call("GetComputerNameExA", FALSE, [&]() -> BOOL {
  std::u16string name;
  if (!name_of(NameType, name)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return copy_name(winplat::codepage::to_narrow(name), lpBuffer, nSize, ERROR_MORE_DATA, false);
  });
}

WINBASEAPI BOOL WINAPI GetUserNameW(LPWSTR lpBuffer, LPDWORD pcbBuffer) {
  return winplat::edge::call("GetUserNameW", FALSE, [&]() -> BOOL {
  return copy_name(si::user_name(), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
  });
}

WINBASEAPI BOOL WINAPI GetUserNameA(LPSTR lpBuffer, LPDWORD pcbBuffer) {
  return winplat::edge::call("GetUserNameA", FALSE, [&]() -> BOOL {
  return copy_name(winplat::codepage::to_narrow(si::user_name()), lpBuffer, pcbBuffer, ERROR_INSUFFICIENT_BUFFER, true);
  });
}
