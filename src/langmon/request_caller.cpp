/*
 * Turns the broker's peer data on a message into a caller identity, then lets a thread check or
 * take on that identity. IdentifyCaller starts from a remote caller and clears that only for a
 * pipe peer with a process id, whose token then gives the account name. ActAsCaller opens the
 * token afresh from the stored process id.
 */
#include "langmon/request_caller.h"

#include <cstring>

#include "common/scoped_handles.h"

namespace {

// The account's name as the thread sees it while acting for the token.
bool TokenAccount(HANDLE token, RequestCaller* caller) {
  // GetUserNameW reports the account the thread is acting as, so it must run between these two
  // calls.
  if (!ImpersonateLoggedOnUser(token)) return false;
  DWORD userChars = LM_NAME_CHARS;
  BOOL named = GetUserNameW(caller->userName, &userChars);
  RevertToSelf();
  if (!named) caller->userName[0] = 0;
  caller->userName[LM_NAME_CHARS - 1] = 0;
  DWORD computerChars = LM_NAME_CHARS;
  if (!GetComputerNameW(caller->computerName, &computerChars)) caller->computerName[0] = 0;
  return named != FALSE;
}

HANDLE OpenCallerToken(DWORD processId, DWORD access) {
  ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId));
  HANDLE token = nullptr;
  // The process handle closes on return; the token passes to the caller, who must close it.
  if (!process || !OpenProcessToken(process.get(), access, &token)) return nullptr;
  return token;
}

}  // namespace

RequestCaller IdentifyCaller(const OU_MESSAGE_INFO* message) {
  RequestCaller caller;
  if (!message || !message->client) return caller;
  const OU_PIPE_CLINENT_INFO& client = *message->client;
  if (client.socketFlag != 0 || client.addressLength != 0) return caller;  // a TCP peer
  OU_PIPE_PEER peer;
  std::memcpy(&peer, client.address, sizeof peer);
  // Returning here leaves remote true, so ActAsCaller and IsCallersIdentity both refuse the
  // caller.
  if (peer.kind != OU_PIPE_PEER_KIND || peer.processId == 0) return caller;
  caller.remote = false;
  caller.processId = peer.processId;
  caller.ownProcess = peer.processId == GetCurrentProcessId();
  ScopedHandle token(OpenCallerToken(peer.processId, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE));
  if (token) TokenAccount(token.get(), &caller);
  return caller;
}

bool IsCallersIdentity(const RequestCaller& caller, LPCWSTR computer, LPCWSTR user) {
  if (caller.remote || !caller.userName[0] || !computer || !user) return false;
  return lstrcmpiW(computer, caller.computerName) == 0 && lstrcmpiW(user, caller.userName) == 0;
}

ActAsCaller::ActAsCaller(const RequestCaller& caller) {
  if (caller.remote) return;
  if (caller.ownProcess) {
    ok_ = true;
    return;
  }
  ScopedHandle token(OpenCallerToken(caller.processId, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_IMPERSONATE));
  if (!token) return;
  // Only a successful impersonation sets changed_, so the destructor never reverts for the port's
  // own process or after a failure.
  changed_ = ok_ = ImpersonateLoggedOnUser(token.get()) != FALSE;
}

ActAsCaller::~ActAsCaller() {
  if (!changed_) return;
  // RevertToSelf may change the thread's last error, so the code left by the work done as the
  // caller is put back.
  DWORD error = GetLastError();
  RevertToSelf();
  SetLastError(error);
}
