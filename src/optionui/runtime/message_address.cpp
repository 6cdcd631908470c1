// The TCP client address of a request as text, without its port.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <vector>

#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

bool AllZero(const OU_PIPE_CLINENT_INFO& c) {
  for (BYTE b : c.address)
    if (b) return false;
  return true;
}

// "[addr]:port" loses its brackets and port, "a.b.c.d:port" its port. An IPv6 text without brackets
// carries no port and stays whole.
void DropPort(std::vector<WCHAR>& text, WORD family) {
  if (text[0] == u'[') {
    size_t i = 1;
    while (text[i] && text[i] != u']') {
      text[i - 1] = text[i];
      ++i;
    }
    text[i - 1] = 0;
    return;
  }
  if (family == AF_INET6) return;
  for (WCHAR& c : text)
    if (c == u':') {
      c = 0;
      break;
    }
}

bool AddressText(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPWSTR text, DWORD chars) {
  ServerRef s(AcquireServer(server, true));
  if (!s) return false;
  MessageRef m(AcquireMessage(s.get(), message));
  if (!m) return false;
  if (!text || chars == 0) {
    CouSetLastError(OU_ERR_PARAM3);
    return false;
  }
  const OU_PIPE_CLINENT_INFO& client = m->client;
  if (client.addressLength == 0 || AllZero(client)) {  // a local sender: its record names a process, not an address
    CouSetLastError(OU_ERR_NO_CLIENT_ADDRESS);
    return false;
  }
  std::vector<WCHAR> buffer(chars + 1, 0);
  DWORD length = chars;
  SOCKADDR_STORAGE address{};
  CopyMemory(&address, client.address, sizeof(client.address));
  DWORD bytes = client.addressLength ? client.addressLength : sizeof(address);
  if (WSAAddressToStringW(reinterpret_cast<LPSOCKADDR>(&address), bytes, nullptr, buffer.data(), &length) != 0) {
    CouSetLastError(OU_ERR_ADDRESS_TEXT);
    return false;
  }
  DropPort(buffer, address.ss_family);
  lstrcpynW(text, buffer.data(), static_cast<int>(chars));
  return true;
}

}  // namespace
}  // namespace ou::server

DLLEXPORT BOOL WINAPI RtouGetSockClientAddressW(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPWSTR text,
                                                DWORD chars) {
  if (!ou::server::Enter()) return FALSE;
  try {
    return ou::server::AddressText(server, message, text, chars);
  } catch (...) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return FALSE;
  }
}

DLLEXPORT BOOL WINAPI RtouGetSockClientAddressA(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPSTR text,
                                                DWORD chars) {
  if (!ou::server::Enter()) return FALSE;
  try {
    std::vector<WCHAR> wide(chars ? chars : 1, 0);
    if (!ou::server::AddressText(server, message, text ? wide.data() : nullptr, chars)) return FALSE;
    LPSTR ansi = CouW2A(wide.data());
    if (!ansi) return FALSE;
    lstrcpynA(text, ansi, static_cast<int>(chars));
    std::free(ansi);
    return TRUE;
  } catch (...) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return FALSE;
  }
}
