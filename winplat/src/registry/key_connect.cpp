// Flushing and connecting: the registry is one file per machine, committed on every call.
#include <windows.h>
#include <winplat/control.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/key_handles.h"
#include "registry/session.h"

using namespace winplat::registry;

WINBASEAPI LSTATUS WINAPI RegFlushKey(HKEY hKey) {
  return winplat::edge::status("RegFlushKey", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    Session s(Mode::kRead, hKey);
    lookup_handle(s.store(), hKey);
    return ERROR_SUCCESS;
  });
}

WINBASEAPI LSTATUS WINAPI RegConnectRegistryW(LPCWSTR lpMachineName, HKEY hKey, PHKEY phkResult) {
  return winplat::edge::status("RegConnectRegistryW", ERROR_REGISTRY_IO_FAILED, [&]() -> LSTATUS {
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    std::u16string_view name = winplat::wview(lpMachineName);
    if (name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
    std::u16string self = winplat::from_utf8(winplat::MachineSetting("machine", "ComputerName", "ORBELL-PC"));
    // Every simulated network address is this host, but another machine's registry is not reachable.
    if (!name.empty() && !winplat::equal_nocase(name, self)) return ERROR_BAD_NETPATH;
    if (!is_predefined(hKey) || hKey == HKEY_PERFORMANCE_DATA) return ERROR_INVALID_HANDLE;
    *phkResult = hKey;
    return ERROR_SUCCESS;
  });
}
