// Impersonation: the token a thread works with instead of its process's.
#pragma once
#include <memory>

#include "kernel/process_token.h"

namespace winplat::kernel::processes {

// nullptr when the thread does not impersonate (or no longer runs).
std::shared_ptr<TokenObject> thread_token(DWORD tid);
// nullptr ends the impersonation.
void set_thread_token(DWORD tid, std::shared_ptr<TokenObject> token);
// Who the caller acts as: machine::effective_identity().
machine::Identity effective_identity();
// May a caller acting as `caller` impersonate `client` at full level (SeImpersonatePrivilege, or the
// same account)?
bool may_impersonate(const machine::Identity& caller, const machine::Identity& client);
// An impersonation token of `identity` for the calling thread, the level capped by may_impersonate.
void impersonate(const machine::Identity& identity, SECURITY_IMPERSONATION_LEVEL level);

}  // namespace winplat::kernel::processes
