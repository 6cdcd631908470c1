// WNet connections. Only this machine exists on the simulated network, so a connection to it always
// stands and one to any other server fails as an unreachable path does.
#include <winnetwk.h>

#include <string>

#include "base/api_edge.h"
#include "base/utf16.h"

namespace {

// The server part of "\\server[\share...]"; empty when the name is not a UNC name.
std::u16string_view server_of(std::u16string_view name) {
  if (name.size() < 3 || name[0] != u'\\' || name[1] != u'\\') return {};
  name.remove_prefix(2);
  return name.substr(0, name.find(u'\\'));
}

bool is_this_machine(std::u16string_view server) {
  if (server == u"." || winplat::equal_nocase(server, u"localhost")) return true;
  WCHAR name[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  return GetComputerNameW(name, &size) && winplat::equal_nocase(server, name);
}

DWORD check_remote(LPCWSTR remote) {
  std::u16string_view server = server_of(winplat::wview(remote));
  if (server.empty()) return ERROR_BAD_NET_NAME;
  return is_this_machine(server) ? static_cast<DWORD>(NO_ERROR) : static_cast<DWORD>(ERROR_BAD_NETPATH);
}

}  // namespace

WINBASEAPI DWORD WINAPI WNetAddConnection2W(LPNETRESOURCEW lpNetResource, LPCWSTR, LPCWSTR, DWORD) {
  return winplat::edge::status("WNetAddConnection2W", [&]() -> DWORD {
  if (!lpNetResource || !lpNetResource->lpRemoteName) return ERROR_INVALID_PARAMETER;
  DWORD result = check_remote(lpNetResource->lpRemoteName);
  SetLastError(result);
  return result;
  });
}

WINBASEAPI DWORD WINAPI WNetCancelConnection2W(LPCWSTR lpName, DWORD, BOOL) {
  return winplat::edge::status("WNetCancelConnection2W", [&]() -> DWORD {
  if (!lpName) return ERROR_INVALID_PARAMETER;
  DWORD result = check_remote(lpName) == NO_ERROR ? static_cast<DWORD>(NO_ERROR) : static_cast<DWORD>(ERROR_NOT_CONNECTED);
  SetLastError(result);
  return result;
  });
}
