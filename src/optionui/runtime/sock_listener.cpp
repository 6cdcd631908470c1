// Building and releasing the TCP listener. It listens on loopback unless the settings name the
// addresses: a broker reachable from the network is a choice made by configuration, not a default.
#include <cstdlib>
#include <string>
#include <vector>

#include "optionui/runtime/ou_sock.h"
#include "optionui/runtime/sock_slots.h"

namespace {

const std::vector<std::string> kLoopback = {"127.0.0.1", "::1"};
constexpr char kEveryAddress[] = "*";

// The configured addresses, ANSI; the loopback pair when nothing is configured.
std::vector<std::string> ListenAddresses() {
  WCHAR data[1024] = {};
  DWORD size = sizeof(data) - 2 * sizeof(WCHAR);
  if (RegGetValueW(HKEY_LOCAL_MACHINE, OU_SOCK_SETTINGS_KEY, OU_SOCK_LISTEN_ADDRESSES, RRF_RT_REG_MULTI_SZ,
                   nullptr, data, &size) != ERROR_SUCCESS)
    return kLoopback;
  std::vector<std::string> out;
  for (LPCWSTR entry = data; entry < data + size / sizeof(WCHAR) && *entry; entry += lstrlenW(entry) + 1) {
    if (LPSTR ansi = CouW2A(entry)) {
      out.emplace_back(ansi);
      std::free(ansi);
    }
  }
  return out.empty() ? kLoopback : out;
}

PADDRINFOA Resolve(const std::string& address, const char* service) {
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_PASSIVE;
  const char* node = address == kEveryAddress ? nullptr : address.c_str();
  if (node) hints.ai_flags |= AI_NUMERICHOST;
  PADDRINFOA list = nullptr;
  return getaddrinfo(node, service, &hints, &list) == 0 ? list : nullptr;
}

// A socket listening on the address, non-blocking; INVALID_SOCKET when it cannot be bound.
SOCKET Listen(const ADDRINFOA& a, bool& broken) {
  SOCKET s = socket(a.ai_family, a.ai_socktype, a.ai_protocol);
  if (s == INVALID_SOCKET) return s;
  if (bind(s, a.ai_addr, static_cast<int>(a.ai_addrlen)) != 0 || listen(s, OU_SOCK_LISTEN_BACKLOG) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  u_long nonBlocking = 1;
  if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) {
    closesocket(s);
    broken = true;
    return INVALID_SOCKET;
  }
  return s;
}

// Binds every address of the list into free slots; false when a bound socket could not be set up.
bool BindAll(POU_SOCK_LISTENER l, const ADDRINFOA* list, DWORD& bound) {
  for (const ADDRINFOA* a = list; a && bound < OU_SOCK_SLOTS; a = a->ai_next) {
    bool broken = false;
    SOCKET s = Listen(*a, broken);
    if (broken) return false;
    if (s == INVALID_SOCKET) continue;
    OU_SOCK_SLOT& slot = l->slots[bound++];
    slot.listening = 1;
    slot.socket = s;
  }
  return true;
}

}  // namespace

DLLEXPORT POU_SOCK_LISTENER WINAPI CouSockListenerInit(DWORD port, DWORD maxPayload, HANDLE stopEvent,
                                                       OU_REQUEST_CALLBACK callback, LPVOID callbackValue) {
  if (!callback || port > 65535 || maxPayload == 0 || maxPayload > 0x7FFFFFF0u) return nullptr;
  auto l = static_cast<POU_SOCK_LISTENER>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, sizeof(OU_SOCK_LISTENER)));
  if (!l) return nullptr;
  for (OU_SOCK_SLOT& slot : l->slots) {
    slot.socket = INVALID_SOCKET;
    slot.owner = l;
  }
  l->stopEvent = stopEvent;
  l->maxPayload = maxPayload;
  l->callback = callback;
  l->callbackValue = callbackValue;
  CHAR service[16];
  wsprintfA(service, "%d", static_cast<int>(port));
  DWORD bound = 0;
  bool ok = true;
  try {
    for (const std::string& address : ListenAddresses()) {
      PADDRINFOA list = Resolve(address, service);
      ok = BindAll(l, list, bound);
      if (list) freeaddrinfo(list);
      if (!ok) break;
    }
  } catch (...) {
    ok = false;
  }
  // A listener that listens nowhere would only look as if it served.
  if (!ok || bound == 0) {
    CouSockListenerDestroy(l);
    return nullptr;
  }
  l->running = 1;
  return l;
}

namespace {

// Waits, within one bound for all of them, for the request threads still at work; false when one is
// still running, which writes into its slot's buffers and reads the listener.
bool RequestThreadsEnded(POU_SOCK_LISTENER l) {
  ULONGLONG deadline = GetTickCount64() + OU_SOCK_REQUEST_WAIT_MS;
  bool ended = true;
  for (OU_SOCK_SLOT& slot : l->slots) {
    if (!slot.requestThread) continue;
    ULONGLONG now = GetTickCount64();
    DWORD left = now < deadline ? static_cast<DWORD>(deadline - now) : 0;
    if (WaitForSingleObject(slot.requestThread, left) != WAIT_OBJECT_0) ended = false;
  }
  return ended;
}

}  // namespace

DLLEXPORT void WINAPI CouSockListenerDestroy(POU_SOCK_LISTENER listener) {
  if (!listener) return;
  if (!RequestThreadsEnded(listener)) {
    // The connections end; the memory stays with the threads that may still use it.
    for (OU_SOCK_SLOT& slot : listener->slots)
      if (slot.socket != INVALID_SOCKET) shutdown(slot.socket, SD_BOTH);
    return;
  }
  for (OU_SOCK_SLOT& slot : listener->slots) {
    ou::sock::CloseSlot(slot);
    if (slot.receiveBuffer) HeapFree(GetProcessHeap(), 0, slot.receiveBuffer);
    if (slot.replyBuffer) HeapFree(GetProcessHeap(), 0, slot.replyBuffer);
  }
  HeapFree(GetProcessHeap(), 0, listener);
}
