// The process ids and sessions of a pipe's two ends, as either end asks for them.
#include "base/api_edge.h"
#include "pipes/api_edge.h"

using namespace winplat::pipes;

namespace {

enum class Side { kClient, kServer };
enum class Field { kPid, kSession };

// Each end knows itself; the other side is known once connected.
BOOL query(HANDLE pipe, PULONG out, Side side, Field field) {
    DWORD err = ERROR_SUCCESS;
    auto end = end_or_error(pipe, err);
    if (!end) return fail(FALSE, err);
    if (!out) return fail(FALSE, ERROR_INVALID_PARAMETER);
    bool mine = end->info().server == (side == Side::kServer);
    auto who = mine ? end->self() : end->peer();
    if (!who) return fail(FALSE, ERROR_PIPE_NOT_CONNECTED);
    *out = field == Field::kPid ? who->pid : who->session;
    return TRUE;
}

}  // namespace

WINBASEAPI BOOL WINAPI GetNamedPipeClientProcessId(HANDLE Pipe, PULONG ClientProcessId) {
  return winplat::edge::call("GetNamedPipeClientProcessId", FALSE, [&]() -> BOOL {
  return query(Pipe, ClientProcessId, Side::kClient, Field::kPid);
  });
}

WINBASEAPI BOOL WINAPI GetNamedPipeClientSessionId(HANDLE Pipe, PULONG ClientSessionId) {
  return winplat::edge::call("GetNamedPipeClientSessionId", FALSE, [&]() -> BOOL {
  return query(Pipe, ClientSessionId, Side::kClient, Field::kSession);
  });
}

WINBASEAPI BOOL WINAPI GetNamedPipeServerProcessId(HANDLE Pipe, PULONG ServerProcessId) {
  return winplat::edge::call("GetNamedPipeServerProcessId", FALSE, [&]() -> BOOL {
  return query(Pipe, ServerProcessId, Side::kServer, Field::kPid);
  });
}

WINBASEAPI BOOL WINAPI GetNamedPipeServerSessionId(HANDLE Pipe, PULONG ServerSessionId) {
  return winplat::edge::call("GetNamedPipeServerSessionId", FALSE, [&]() -> BOOL {
  return query(Pipe, ServerSessionId, Side::kServer, Field::kSession);
  });
}
