// The client side of the pipe transport: open a server's pipe (waiting while every instance is busy),
// write one message, read one message.
#include <string>
#include <string_view>

#include <winnetwk.h>

#include "common/scoped_handles.h"
#include "optionui/runtime/ou_pipe.h"

namespace {

constexpr DWORD kBusyWaitMs = 10000;
constexpr DWORD kAccountDisabled = ERROR_ACCOUNT_DISABLED;
constexpr size_t kPathChars = 260;

std::u16string PipePath(LPCWSTR machine, LPCWSTR pipe) {
  std::u16string_view host = machine && machine[0] ? std::u16string_view(machine) : u".";
  return u"\\\\" + std::u16string(host) + u"\\pipe\\" + std::u16string(pipe);
}

// A server that refuses this account may still admit an anonymous session to the machine.
bool ConnectAnonymously(LPCWSTR machine) {
  std::u16string remote = machine && machine[0] ? u"\\\\" + std::u16string(machine) : std::u16string(u".");
  NETRESOURCEW resource{};
  resource.dwType = RESOURCETYPE_ANY;
  resource.lpRemoteName = remote.data();
  return WNetAddConnection2W(&resource, u"", u"", 0) == NO_ERROR;
}

bool Refused(DWORD error) {
  return error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_PASSWORD || error == ERROR_LOGON_FAILURE ||
         error == kAccountDisabled;
}

HANDLE Fail() {
  CouSetLastError(OU_ERR_CONNECT);
  return INVALID_HANDLE_VALUE;
}

// Data and the read mode, never the right to add instances; the server may identify this client but not
// act as it.
constexpr DWORD kClientRights = GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kClientFlags = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

HANDLE OpenInMessageMode(const std::u16string& path) {
  ScopedHandle pipe(CreateFileW(path.c_str(), kClientRights, 0, nullptr, OPEN_EXISTING, kClientFlags, nullptr));
  if (!pipe) return INVALID_HANDLE_VALUE;
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (SetNamedPipeHandleState(pipe.get(), &mode, nullptr, nullptr)) return pipe.release();
  pipe.reset();
  SetLastError(ERROR_SUCCESS);
  return INVALID_HANDLE_VALUE;
}

// Reads the rest of a message that did not fit, so the next read starts at the next message.
void DrainMessage(HANDLE pipe) {
  BYTE scratch[4096];
  DWORD n = 0;
  while (!ReadFile(pipe, scratch, sizeof(scratch), &n, nullptr) && GetLastError() == ERROR_MORE_DATA) {
  }
}

}  // namespace

DLLEXPORT HANDLE WINAPI CouConnectToServer(LPCWSTR machineName, LPCWSTR pipeName) {
  if (!pipeName) return Fail();
  std::u16string path;
  try {
    path = PipePath(machineName, pipeName);
  } catch (...) {
    return Fail();
  }
  if (path.size() >= kPathChars) return Fail();
  bool triedAnonymous = false;
  for (;;) {
    HANDLE pipe = OpenInMessageMode(path);
    if (pipe != INVALID_HANDLE_VALUE) return pipe;
    DWORD error = GetLastError();
    if (error == ERROR_PIPE_BUSY) {
      if (!WaitNamedPipeW(path.c_str(), kBusyWaitMs)) return Fail();
    } else if (Refused(error) && !triedAnonymous) {
      triedAnonymous = true;
      if (!ConnectAnonymously(machineName)) return Fail();
    } else {
      return Fail();
    }
  }
}

DLLEXPORT BOOL WINAPI CouSendData(HANDLE pipe, LPCVOID data, DWORD length) {
  DWORD written = 0;
  if (WriteFile(pipe, data, length, &written, nullptr) && written == length) return TRUE;
  CouSetLastError(OU_ERR_WRITE);
  return FALSE;
}

// A message longer than the buffer is not taken as if it were whole: its first part stays in the
// buffer, the rest is drained, and the call fails with ERROR_MORE_DATA as the system error.
DLLEXPORT BOOL WINAPI CouRecvData(HANDLE pipe, LPVOID buffer, DWORD length, LPDWORD bytesRead) {
  auto* bytes = static_cast<LPBYTE>(buffer);
  DWORD count = 0;
  if (bytesRead) *bytesRead = 0;
  for (;;) {
    DWORD n = 0;
    BOOL whole = ReadFile(pipe, bytes + count, length - count, &n, nullptr);
    DWORD error = GetLastError();
    count += n;
    if (bytesRead) *bytesRead = count;
    if (whole) return TRUE;
    if (error != ERROR_MORE_DATA) break;
    if (count >= length) {
      DrainMessage(pipe);
      SetLastError(ERROR_MORE_DATA);
      break;
    }
  }
  CouSetLastError(OU_ERR_READ);
  return FALSE;
}
