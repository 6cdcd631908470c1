#include <winplat/pipes_control.h>

#include "pipes/peer_identity.h"

namespace winplat {

std::optional<PipeClient> PipeClientIdentity(HANDLE server_end) {
  auto peer = pipes::client_identity(server_end);
  if (!peer) return std::nullopt;
  return PipeClient{peer->pid, peer->session, peer->account, peer->impersonation};
}

}  // namespace winplat
