// Access tokens: who a process runs as (account, session, administrator). A token of a process is a
// snapshot of its identity; CreateProcessAsUserW starts a program with a token's identity.
#pragma once
#include <windows.h>

#include <memory>
#include <mutex>

#include "base/handles.h"
#include "base/machine.h"

namespace winplat::kernel::processes {

class TokenObject final : public KernelObject {
 public:
  TokenObject(machine::Identity identity, DWORD access, TOKEN_TYPE type = TokenPrimary,
              SECURITY_IMPERSONATION_LEVEL level = SecurityAnonymous)
      : identity_(std::move(identity)), access_(access), type_(type), level_(level) {}
  const char* type_name() const override { return "Token"; }
  machine::Identity identity() const {
    std::lock_guard guard(lock_);
    return identity_;
  }
  bool allows(DWORD rights) const { return (access_ & rights) == rights; }
  DWORD access() const { return access_; }
  TOKEN_TYPE type() const { return type_; }
  // Meaningful for impersonation tokens only.
  SECURITY_IMPERSONATION_LEVEL level() const { return level_; }
  // SetTokenInformation(TokenSessionId).
  void set_session(DWORD session) {
    std::lock_guard guard(lock_);
    identity_.session = session;
  }

 private:
  mutable std::mutex lock_;
  machine::Identity identity_;
  DWORD access_;
  TOKEN_TYPE type_;
  SECURITY_IMPERSONATION_LEVEL level_;
};

std::shared_ptr<TokenObject> token_of(HANDLE h);

}  // namespace winplat::kernel::processes
