// Address dumps for tracing: the text is made and dropped, as this build keeps no log.
#include "optionui/runtime/ou_sock.h"

namespace {

constexpr DWORD kAddressTextChars = 65;

}  // namespace

DLLEXPORT void WINAPI CouSockDumpAddress(LPCWSTR /*prefix*/, const SOCKADDR* address, DWORD length) {
  if (!address || length == 0) return;
  WCHAR text[kAddressTextChars] = {};
  DWORD chars = kAddressTextChars;
  DWORD keep = GetLastError();
  WSAAddressToStringW(const_cast<LPSOCKADDR>(address), length, nullptr, text, &chars);
  SetLastError(keep);
}
