// Stands in for the status monitor where a test needs one that records or misbehaves. Started like the
// real one, with its server name as the whole command line, it does what C:\lmtest\monitor.mode says:
//   record  registers, answers every command with C:\lmtest\answer.bin (else result 1, value 0) cut to
//           the client's room, appends each request (its length as 4 bytes, then its bytes) to
//           C:\lmtest\commands.bin, and ends on the close command (or when the managers stop)
//   zero    registers and answers the probe with 0
//   absent  ends at once without registering
// Every start writes its command line (UTF-16) to C:\lmtest\launch_<process id>.txt.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "common/lm_records.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_server.h"

namespace {

constexpr DWORD kLifetimeMs = 120000;

std::string ReadAll(LPCWSTR path) {
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes(8192, '\0');
  DWORD got = 0;
  ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
  CloseHandle(file);
  bytes.resize(got);
  return bytes;
}

void Append(LPCWSTR path, const void* data, DWORD length) {
  HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, &length, sizeof length, &written, nullptr);
  WriteFile(file, data, length, &written, nullptr);
  CloseHandle(file);
}

std::string g_mode;
HANDLE g_done = nullptr;

void WINAPI OnRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID, LPBYTE payload, DWORD length) {
  DWORD code = 0;
  if (payload && length >= sizeof code) std::memcpy(&code, payload, sizeof code);
  LMUI_RESULT reply{};
  reply.result = 1;
  if (code == LMUI_CMD_PING) {
    reply.result = g_mode == "zero" ? 0 : 1;
  } else {
    Append(u"C:\\lmtest\\commands.bin", payload, payload ? length : 0);
    std::string answer = ReadAll(u"C:\\lmtest\\answer.bin");
    if (!answer.empty()) std::memcpy(&reply, answer.data(), std::min(answer.size(), sizeof reply));
  }
  if (message->replyRoom)
    RtouResponseMessage(server, message, &reply, std::min<DWORD>(sizeof reply, message->replyRoomSize));
  RtouCloseMessage(server, message);
  if (code == LMUI_CMD_CLOSE) SetEvent(g_done);
}

}  // namespace

void NoteLaunch() {
  std::u16string line(GetCommandLineW());
  std::string digits = std::to_string(GetCurrentProcessId());
  std::u16string path = u"C:\\lmtest\\launch_" + std::u16string(digits.begin(), digits.end()) + u".txt";
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size() * sizeof(WCHAR)), &written, nullptr);
  CloseHandle(file);
}

int main() {
  NoteLaunch();
  std::string mode = ReadAll(u"C:\\lmtest\\monitor.mode");
  g_mode = mode.substr(0, mode.find_first_of("\r\n "));
  if (g_mode == "absent" || !CouInitLibrary()) return 0;
  g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  POU_SERVER_INFO server = RtouInitServerW(GetCommandLineW());
  if (!server) return 2;
  // Like the manager that started it, it also ends when the managers are told to stop.
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  HANDLE ends[2] = {g_done, stop};
  if (RtouSetMessageCallback(server, OnRequest, nullptr)) WaitForMultipleObjects(stop ? 2 : 1, ends, FALSE, kLifetimeMs);
  if (stop) CloseHandle(stop);
  RtouCloseServer(server);
  return 0;
}
