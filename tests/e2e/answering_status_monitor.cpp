// Stands in for the model's status monitor where a job needs answers its dialogs cannot give. Started
// by the session manager like the real one, with its server name as the whole command line, it answers
// the reprint question with the next number of C:\e2e\reprint.answers (one a line; 2, cancel, once they
// are used up) once C:\e2e\reprint.go exists (the test has made the printer ready; at most a minute
// later), every message box with OK, the user query with nothing, and any other command as done
// with the value 0. Each command goes to the debugger as the real one writes it, so that tests read
// what was served the same way; a message box's text follows on a line of its own.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "common/lm_records.h"
#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_server.h"

namespace {

constexpr DWORD kLifetimeMs = 120000;
constexpr DWORD kCancel = 2;
constexpr DWORD kGoWaitMs = 60000, kGoPollMs = 20;

std::deque<DWORD> g_answers;
HANDLE g_done = nullptr;

void ReadAnswers() {
  HANDLE file = CreateFileW(u"C:\\e2e\\reprint.answers", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  char text[512] = {};
  DWORD got = 0;
  ReadFile(file, text, sizeof text - 1, &got, nullptr);
  CloseHandle(file);
  for (char* at = text; *at;) {
    char* end = nullptr;
    unsigned long value = std::strtoul(at, &end, 10);
    if (end == at) break;
    g_answers.push_back(static_cast<DWORD>(value));
    at = end;
  }
}

LMUI_RESULT Answer(const LMUI_COMMAND& c) {
  LMUI_RESULT reply{};
  reply.result = 1;
  switch (c.code) {
    case LMUI_CMD_GET_USER:
      reply.result = 0;
      break;
    case LMUI_CMD_MESSAGE_BOX:
    case LMUI_CMD_MESSAGE_BOX_FORCE:
      reply.value = IDOK;
      break;
    case LMUI_CMD_CONFIRM_REPRINT:
      for (DWORD waited = 0; waited < kGoWaitMs && GetFileAttributesW(u"C:\\e2e\\reprint.go") == INVALID_FILE_ATTRIBUTES;
           waited += kGoPollMs)
        Sleep(kGoPollMs);
      reply.value = g_answers.empty() ? kCancel : g_answers.front();
      if (!g_answers.empty()) g_answers.pop_front();
      break;
    default:
      break;
  }
  return reply;
}

void WINAPI OnRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID, LPBYTE payload, DWORD length) {
  LMUI_COMMAND c{};
  if (payload) std::memcpy(&c, payload, length < sizeof c ? length : sizeof c);
  LMUI_RESULT reply = Answer(c);
  char line[160];
  std::snprintf(line, sizeof line, "statusmon: command %lu values %lu %lu params %lu %lu %lu result %lu value %lu",
                static_cast<unsigned long>(c.code), static_cast<unsigned long>(c.head.values[0]),
                static_cast<unsigned long>(c.head.values[1]), static_cast<unsigned long>(c.body.params[0]),
                static_cast<unsigned long>(c.body.params[1]), static_cast<unsigned long>(c.body.params[2]),
                static_cast<unsigned long>(reply.result), static_cast<unsigned long>(reply.value));
  OutputDebugStringA(line);
  if (c.code == LMUI_CMD_MESSAGE_BOX || c.code == LMUI_CMD_MESSAGE_BOX_FORCE) {
    c.body.text[511] = 0;
    char text[1600] = "statusmon: text ";
    WideCharToMultiByte(CP_UTF8, 0, c.body.text, -1, text + 16, sizeof text - 16, nullptr, nullptr);
    OutputDebugStringA(text);
  }
  if (message->replyRoom)
    RtouResponseMessage(server, message, &reply, message->replyRoomSize < sizeof reply ? message->replyRoomSize
                                                                                        : DWORD(sizeof reply));
  RtouCloseMessage(server, message);
  if (c.code == LMUI_CMD_CLOSE) SetEvent(g_done);
}

}  // namespace

int main() {
  ReadAnswers();
  if (!CouInitLibrary()) return 1;
  g_done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  POU_SERVER_INFO server = RtouInitServerW(GetCommandLineW());
  if (!server) return 2;
  HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, u"Global\\ZpsOuServiceStopEvent");
  HANDLE ends[2] = {g_done, stop};
  if (RtouSetMessageCallback(server, OnRequest, nullptr)) WaitForMultipleObjects(stop ? 2 : 1, ends, FALSE, kLifetimeMs);
  if (stop) CloseHandle(stop);
  RtouCloseServer(server);
  return 0;
}
