// A port monitor for the tests, loaded by the spooler service as the monitor of two ports: it keeps
// every Xcv request it is sent, for the test in the same process to read.
#include "test_port_monitor.h"

#include <windows.h>
#include <winsplp.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr const char16_t* kPorts[] = {u"TCP_10.0.0.5", u"USB001"};

std::mutex lock;
std::vector<LMTEST_XCV_REQUEST> requests;

BOOL WINAPI EnumPorts(HANDLE, LPWSTR, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed, LPDWORD returned) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  DWORD want = 0;
  for (auto* p : kPorts) want += DWORD(sizeof(PORT_INFO_1W) + (std::char_traits<char16_t>::length(p) + 1) * 2);
  *needed = want;
  *returned = 0;
  if (size < want || !ports) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* info = reinterpret_cast<PORT_INFO_1W*>(ports);
  auto* text = reinterpret_cast<WCHAR*>(ports + sizeof(PORT_INFO_1W) * std::size(kPorts));
  for (size_t i = 0; i < std::size(kPorts); ++i) {
    size_t n = std::char_traits<char16_t>::length(kPorts[i]) + 1;
    std::memcpy(text, kPorts[i], n * 2);
    info[i].pName = text;
    text += n;
  }
  *returned = DWORD(std::size(kPorts));
  return TRUE;
}

BOOL WINAPI OpenPort(HANDLE, LPWSTR, PHANDLE port) {
  *port = reinterpret_cast<HANDLE>(1);
  return TRUE;
}
BOOL WINAPI StartDocPort(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) { return TRUE; }
BOOL WINAPI WritePort(HANDLE, LPBYTE, DWORD size, LPDWORD written) {
  *written = size;
  return TRUE;
}
BOOL WINAPI EndDocPort(HANDLE) { return TRUE; }
BOOL WINAPI ClosePort(HANDLE) { return TRUE; }

BOOL WINAPI XcvOpenPort(HANDLE, LPCWSTR, ACCESS_MASK, PHANDLE xcv) {
  *xcv = reinterpret_cast<HANDLE>(2);
  return TRUE;
}

DWORD WINAPI XcvDataPort(HANDLE, LPCWSTR name, PBYTE in, DWORD inSize, PBYTE, DWORD, PDWORD needed) {
  LMTEST_XCV_REQUEST r{};
  for (size_t i = 0; name && name[i] && i + 1 < std::size(r.dataName); ++i) r.dataName[i] = name[i];
  r.inputSize = inSize;
  std::memcpy(r.input, in, std::min<size_t>(inSize, sizeof r.input));
  *needed = 0;
  std::lock_guard guard(lock);
  requests.push_back(r);
  return ERROR_SUCCESS;
}

BOOL WINAPI XcvClosePort(HANDLE) { return TRUE; }

MONITOR2 table = [] {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnEnumPorts = &EnumPorts;
  t.pfnOpenPort = &OpenPort;
  t.pfnStartDocPort = &StartDocPort;
  t.pfnWritePort = &WritePort;
  t.pfnEndDocPort = &EndDocPort;
  t.pfnClosePort = &ClosePort;
  t.pfnXcvOpenPort = &XcvOpenPort;
  t.pfnXcvDataPort = &XcvDataPort;
  t.pfnXcvClosePort = &XcvClosePort;
  return t;
}();

}  // namespace

DLLEXPORT LPMONITOR2 WINAPI InitializePrintMonitor2(PMONITORINIT, PHANDLE monitor) {
  *monitor = reinterpret_cast<HANDLE>(3);
  return &table;
}

DLLEXPORT DWORD WINAPI LmTestXcvRequests(LMTEST_XCV_REQUEST* out, DWORD capacity) {
  std::lock_guard guard(lock);
  DWORD n = std::min<DWORD>(capacity, DWORD(requests.size()));
  std::copy_n(requests.begin(), n, out);
  return DWORD(requests.size());
}
