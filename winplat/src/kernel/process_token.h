// Access tokens: who a process runs as (account, session, administrator). A token of a process is a
// snapshot of its identity; CreateProcessAsUserW starts a program with a token's identity.
#pragma once
#include <windows.h>

#include <memory>

#include "base/handles.h"
#include "base/machine.h"

namespace winplat::kernel::processes {

class TokenObject final : public KernelObject {
 public:
  TokenObject(machine::Identity identity, DWORD access) : identity_(std::move(identity)), access_(access) {}
  const char* type_name() const override { return "Token"; }
  const machine::Identity& identity() const { return identity_; }
  bool allows(DWORD rights) const { return (access_ & rights) == rights; }

 private:
  machine::Identity identity_;
  DWORD access_;
};

std::shared_ptr<TokenObject> token_of(HANDLE h);

}  // namespace winplat::kernel::processes
