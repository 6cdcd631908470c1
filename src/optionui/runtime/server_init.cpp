// Creating a server: register its name with the broker, which answers with the name of a private
// pipe, and listen on that pipe on a thread of the server's own.
#include <cstdlib>
#include <new>
#include <string>

#include "optionui/runtime/pipe_internal.h"
#include "optionui/runtime/server_internal.h"

namespace ou::server {
namespace {

constexpr WCHAR kPipePrefix[] = u"\\\\.\\pipe\\";
constexpr size_t kPrefixChars = sizeof(kPipePrefix) / sizeof(WCHAR) - 1;

bool NameValid(LPCWSTR name) {
  if (!name || !name[0]) return false;
  return lstrlenW(name) < OU_SERVER_NAME_CHARS;
}

ServerBlock* NewServer(LPCWSTR name) {
  void* memory = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(ServerBlock));
  if (!memory) return nullptr;
  auto* s = new (memory) ServerBlock{};
  s->refs = 1;
  OU_SERVER_INFO& info = s->info;
  info.signature = OU_SERVER_SIGNATURE;
  info.size = OU_SERVER_INFO_SIZE;
  info.endSignature = OU_SERVER_END_SIGNATURE;
  InitializeCriticalSection(&info.lock);
  info.lockReady = 1;
  lstrcpynW(info.name, name, OU_SERVER_NAME_CHARS);
  info.callbackMode = OU_CALLBACK_NONE;
  return s;
}

// The broker's pipe name must end inside its field and be a plain name: the server listens on
// "\\.\pipe\" + name, and nothing the broker says may point it at another path.
bool PlainPipeName(const OU_SERVER_REGISTER_RESPONSE& answer) {
  size_t n = 0;
  while (n < OU_PIPE_NAME_CHARS && answer.name[n]) ++n;
  if (n == 0 || n == OU_PIPE_NAME_CHARS || kPrefixChars + n >= OU_PIPE_PATH_CHARS) return false;
  for (size_t i = 0; i < n; ++i)
    if (answer.name[i] == u'\\' || answer.name[i] == u'/') return false;
  return true;
}

bool Register(ServerBlock* s) {
  OU_MSG_HEADER request;
  if (!IdentityHeader(request, OU_MSG_CMD_REGISTER, s->info.name)) return false;
  OU_SERVER_REGISTER_RESPONSE answer{};
  DWORD got = 0;
  if (!BrokerExchange(request, answer, got, true, &s->brokerProcess)) return false;
  if (!AnswerIntact(answer, got, OU_MSG_CMD_REGISTER)) return false;
  if (answer.status != 0) {
    CouSetLastError(answer.status);
    return false;
  }
  if (!PlainPipeName(answer)) {
    CouSetLastError(OU_ERR_SHORT_READ);
    return false;
  }
  lstrcpynW(s->info.pipeName, answer.name, OU_PIPE_NAME_CHARS);
  return true;
}

// The broker holds the name for a live registrant: a server that registered but cannot listen gives
// the name back. Its own outcome does not change the failure being reported.
void GiveNameBack(ServerBlock* s) {
  DWORD error = RtouGetLastError();
  OU_MSG_HEADER request;
  OU_SERVER_REGISTER_RESPONSE answer{};
  DWORD got = 0;
  if (IdentityHeader(request, OU_MSG_CMD_UNREGISTER, s->info.name)) BrokerExchange(request, answer, got, false);
  CouSetLastError(error);
}

DWORD WINAPI ListenThread(LPVOID param) {
  auto* s = static_cast<ServerBlock*>(param);
  CouSetLastError(0);
  if (!CouPipeListenerWaitProc(s->info.listener) && RtouGetLastError() == 0) CouSetLastError(OU_ERR_UNKNOWN);
  DWORD code = RtouGetLastError();
  ReleaseServer(s);
  CouFreeTlsThread();
  return code;
}

bool Listen(ServerBlock* s) {
  OU_SERVER_INFO& info = s->info;
  info.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!info.stopEvent) {
    CouSetLastError(OU_ERR_CREATE);
    return false;
  }
  std::u16string path = std::u16string(kPipePrefix) + info.pipeName;
  // Only the broker connects to it, as SYSTEM (the service) or as this account (in console mode).
  info.listener = pipe::NewListener(path.c_str(), OU_SERVER_PIPE_BUFFER, OU_SERVER_PIPE_INSTANCES,
                                    OU_SERVER_PIPE_WORKERS, OU_SERVER_PIPE_TIMEOUT, info.stopEvent,
                                    CouServerRequestProc, &info, pipe::PipeAccess::kOwnAccount);
  if (!info.listener) return false;
  HoldServer(s);
  info.listenThread = CreateThread(nullptr, 0, ListenThread, s, 0, nullptr);
  if (info.listenThread) return true;
  ReleaseServer(s);
  CouSetLastError(OU_ERR_CREATE);
  return false;
}

void Discard(ServerBlock* s) {
  if (s->info.listener) CouPipeListenerDestroy(s->info.listener, 0);
  if (s->info.stopEvent) CloseHandle(s->info.stopEvent);
  s->info.listener = nullptr;
  s->info.stopEvent = nullptr;
  ReleaseServer(s);
}

POU_SERVER_INFO InitServer(LPCWSTR serverName) {
  if (!NameValid(serverName)) {
    CouSetLastError(OU_ERR_PARAM1);
    return nullptr;
  }
  ServerBlock* s = NewServer(serverName);
  if (!s) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
  AddServer(s);
  if (!Register(s)) {
    Discard(s);
    return nullptr;
  }
  if (!Listen(s)) {
    GiveNameBack(s);
    Discard(s);
    return nullptr;
  }
  CouSetLastError(0);
  return &s->info;
}

}  // namespace
}  // namespace ou::server

DLLEXPORT POU_SERVER_INFO WINAPI RtouInitServerW(LPCWSTR serverName) {
  if (!ou::server::Enter()) return nullptr;
  try {
    return ou::server::InitServer(serverName);
  } catch (...) {
    CouSetLastError(OU_ERR_NO_MEMORY);
    return nullptr;
  }
}

DLLEXPORT POU_SERVER_INFO WINAPI RtouInitServerA(LPCSTR serverName) {
  if (!ou::server::Enter()) return nullptr;
  if (!serverName) return RtouInitServerW(nullptr);
  LPWSTR wide = CouA2W(serverName);
  if (!wide) return nullptr;
  POU_SERVER_INFO server = RtouInitServerW(wide);
  std::free(wide);
  return server;
}
