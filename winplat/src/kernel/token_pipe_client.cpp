// ImpersonateNamedPipeClient: the client's account and session as the machine knows its process.
#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "kernel/process_table.h"
#include "kernel/token_thread.h"
#include "pipes/peer_identity.h"

namespace winplat::kernel::processes {
namespace {

// The process table holds what the client's creator gave it; the handshake (the connecting thread's
// effective identity) covers a client that is not in the table, and a thread of a process whose account
// may act as another one (it impersonates someone while it connects).
machine::Identity client_account(const pipes::PipePeer& peer) {
  machine::Identity id{peer.account, peer.session, machine::is_admin(peer.account)};
  if (auto map = shared::region_map()) {
    if (auto entry = find_running(*map, peer.pid)) {
      machine::Identity process{entry->user, entry->session, machine::is_admin(entry->user)};
      if (!may_impersonate(process, id)) id = process;
    }
  }
  return id;
}

SECURITY_IMPERSONATION_LEVEL level_of(DWORD sqos) {
  return static_cast<SECURITY_IMPERSONATION_LEVEL>(std::min<DWORD>(sqos >> 16, SecurityDelegation));
}

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI ImpersonateNamedPipeClient(HANDLE hNamedPipe) {
  return winplat::edge::call("ImpersonateNamedPipeClient", FALSE, [&]() -> BOOL {
    auto peer = winplat::pipes::client_identity(hNamedPipe);
    if (!peer) return k::fail(winplat::handle_lookup(hNamedPipe) ? ERROR_CANNOT_IMPERSONATE : ERROR_INVALID_HANDLE);
    kp::impersonate(kp::client_account(*peer), kp::level_of(peer->impersonation));
    return TRUE;
  });
}
