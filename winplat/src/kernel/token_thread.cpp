// Thread tokens: OpenThreadToken, SetThreadToken, ImpersonateLoggedOnUser and RevertToSelf.
#include "base/api_edge.h"
#include "kernel/token_thread.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "kernel/thread_state.h"

namespace winplat::kernel::processes {
namespace {

struct ThreadTokens {
  std::mutex lock;
  std::map<DWORD, std::shared_ptr<TokenObject>> tokens;
};

ThreadTokens& tokens() {
  static auto* t = new ThreadTokens;
  return *t;
}

// Ends the calling thread's impersonation when the thread ends.
struct ThreadEnd {
  DWORD tid = 0;
  ~ThreadEnd() {
    std::lock_guard guard(tokens().lock);
    tokens().tokens.erase(tid);
  }
};

bool equal_account(const std::string& a, const std::string& b) { return equal_nocase(from_utf8(a), from_utf8(b)); }

bool service_account(const std::string& user) {
  for (const char* name : {"SYSTEM", "LOCAL SERVICE", "NETWORK SERVICE"})
    if (equal_account(user, name)) return true;
  return false;
}

// What the calling thread acts as: only a token at SecurityImpersonation or above makes it act as the
// token's account; an identification token lets it query who the client is, nothing more.
std::optional<machine::Identity> impersonated_identity() {
  auto token = thread_token(current_thread_id());
  if (token && token->level() >= SecurityImpersonation) return token->identity();
  return std::nullopt;
}

[[maybe_unused]] const bool source_installed = (machine::set_impersonation_source(&impersonated_identity), true);

// The thread a handle names (a thread of this process); 0 for anything else.
DWORD thread_id_of(HANDLE h) {
  auto thread = resolve_thread(h);
  return thread ? thread->id : 0;
}

}  // namespace

std::shared_ptr<TokenObject> thread_token(DWORD tid) {
  std::lock_guard guard(tokens().lock);
  auto it = tokens().tokens.find(tid);
  return it == tokens().tokens.end() ? nullptr : it->second;
}

void set_thread_token(DWORD tid, std::shared_ptr<TokenObject> token) {
  if (tid == current_thread_id()) {
    thread_local ThreadEnd end;
    end.tid = tid;
  }
  std::lock_guard guard(tokens().lock);
  if (token)
    tokens().tokens[tid] = std::move(token);
  else
    tokens().tokens.erase(tid);
}

machine::Identity effective_identity() { return machine::effective_identity(); }

bool may_impersonate(const machine::Identity& caller, const machine::Identity& client) {
  return caller.admin || service_account(caller.user) || equal_account(caller.user, client.user);
}

void impersonate(const machine::Identity& identity, SECURITY_IMPERSONATION_LEVEL level) {
  if (!may_impersonate(effective_identity(), identity)) level = std::min(level, SecurityIdentification);
  set_thread_token(current_thread_id(),
                   std::make_shared<TokenObject>(identity, TOKEN_ALL_ACCESS, TokenImpersonation, level));
}

}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI OpenThreadToken(HANDLE ThreadHandle, DWORD DesiredAccess, BOOL, PHANDLE TokenHandle) {
  return winplat::edge::call("OpenThreadToken", FALSE, [&]() -> BOOL {
    DWORD tid = kp::thread_id_of(ThreadHandle);
    if (!tid) return k::fail(ERROR_INVALID_HANDLE);
    if (!TokenHandle) return k::fail(ERROR_NOACCESS);
    auto token = kp::thread_token(tid);
    if (!token || !k::find_thread(tid)) return k::fail(ERROR_NO_TOKEN);
    if (token->level() == SecurityAnonymous) return k::fail(ERROR_CANT_OPEN_ANONYMOUS);
    DWORD access = (DesiredAccess & MAXIMUM_ALLOWED) ? TOKEN_ALL_ACCESS : (DesiredAccess & TOKEN_ALL_ACCESS);
    *TokenHandle = winplat::handle_insert(
        std::make_shared<kp::TokenObject>(token->identity(), access, TokenImpersonation, token->level()));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI SetThreadToken(PHANDLE Thread, HANDLE Token) {
  return winplat::edge::call("SetThreadToken", FALSE, [&]() -> BOOL {
    DWORD tid = Thread ? kp::thread_id_of(*Thread) : k::current_thread_id();
    if (!tid) return k::fail(ERROR_INVALID_HANDLE);
    if (!Token) {
      kp::set_thread_token(tid, nullptr);
      return TRUE;
    }
    auto token = kp::token_of(Token);
    if (!token) return k::fail(ERROR_INVALID_HANDLE);
    if (!token->allows(TOKEN_IMPERSONATE)) return k::fail(ERROR_ACCESS_DENIED);
    if (token->type() != TokenImpersonation) return k::fail(ERROR_BAD_TOKEN_TYPE);
    kp::set_thread_token(tid, std::make_shared<kp::TokenObject>(token->identity(), TOKEN_ALL_ACCESS, TokenImpersonation,
                                                                token->level()));
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI ImpersonateLoggedOnUser(HANDLE hToken) {
  return winplat::edge::call("ImpersonateLoggedOnUser", FALSE, [&]() -> BOOL {
    auto token = kp::token_of(hToken);
    if (!token) return k::fail(ERROR_INVALID_HANDLE);
    if (!token->allows(TOKEN_QUERY | TOKEN_DUPLICATE)) return k::fail(ERROR_ACCESS_DENIED);
    auto level = token->type() == TokenPrimary ? SecurityImpersonation : token->level();
    kp::impersonate(token->identity(), level);
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI RevertToSelf(void) {
  return winplat::edge::call("RevertToSelf", FALSE, [&]() -> BOOL {
    kp::set_thread_token(k::current_thread_id(), nullptr);
    return TRUE;
  });
}
