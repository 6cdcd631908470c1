// CreateNamedPipe: a new server instance of a pipe, counted against the pipe's instance limit across
// every process of the machine.
#include <unistd.h>

#include <cerrno>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/errno_map.h"
#include "files/process_liveness.h"
#include "pipes/pipe_end.h"
#include "pipes/pipe_names.h"
#include "pipes/pipe_security.h"

namespace winplat::pipes {
namespace {

using files::fail;

constexpr DWORD kKnownPipeMode = PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_NOWAIT | PIPE_REJECT_REMOTE_CLIENTS;

struct Request {
  std::u16string key;
  DWORD open_mode = 0;
  DWORD pipe_mode = 0;
  PipeConfig config{};
  std::vector<BYTE> descriptor;
  std::string creator;  // the account the calling thread acts as
};

DWORD check_modes(DWORD open_mode, DWORD pipe_mode, DWORD max_instances) {
  if ((open_mode & PIPE_ACCESS_DUPLEX) == 0) return ERROR_INVALID_PARAMETER;
  if (pipe_mode & ~kKnownPipeMode) return ERROR_INVALID_PARAMETER;
  if ((pipe_mode & PIPE_READMODE_MESSAGE) && !(pipe_mode & PIPE_TYPE_MESSAGE)) return ERROR_INVALID_PARAMETER;
  if (max_instances == 0 || max_instances > PIPE_UNLIMITED_INSTANCES) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

uint32_t instance_limit(DWORD max_instances) {
  return max_instances == PIPE_UNLIMITED_INSTANCES ? kSlots : max_instances;
}

void adopt_config(SharedHeader& h, const Request& r) {
  h.config = r.config;
  h.name_length = static_cast<uint32_t>(r.key.size());
  std::copy(r.key.begin(), r.key.end(), h.name);
  h.descriptor_length = static_cast<uint32_t>(r.descriptor.size());
  std::copy(r.descriptor.begin(), r.descriptor.end(), h.descriptor);
}

void occupy(Slot& s) {
  auto me = files::current_process_stamp();
  s.server_pid = static_cast<uint32_t>(me.pid);
  s.server_start = me.start;
  s.server_session = machine::identity().session;
  s.client_pid = 0;
  store_shared(s.state, uint32_t{kListening});
}

// Takes a free slot and its listening socket, under the pipe's lock.
DWORD take_slot(SharedPipe& pipe, const Request& r, uint32_t& slot, UniqueFd& listener) {
  return pipe.locked([&](SharedHeader& h) -> DWORD {
    uint32_t live = pipe.drop_dead_and_count(h);
    if (live > 0 && !pipe.names_this_key(h)) return ERROR_ACCESS_DENIED;  // another name with the same hash
    if (live > 0 && (r.open_mode & FILE_FLAG_FIRST_PIPE_INSTANCE)) return ERROR_ACCESS_DENIED;
    // A later instance needs the right to add one in the first instance's descriptor.
    if (live > 0 && !may_open({h.descriptor, std::min<uint32_t>(h.descriptor_length, kMaxDescriptor)}, r.creator,
                              FILE_CREATE_PIPE_INSTANCE))
      return ERROR_ACCESS_DENIED;
    uint32_t limit = instance_limit(live > 0 ? h.config.max_instances : r.config.max_instances);
    if (live >= limit) return ERROR_PIPE_BUSY;
    if (live == 0) adopt_config(h, r);
    for (slot = 0; slot < kSlots && h.slots[slot].state != kFree; ++slot) {
    }
    if (slot == kSlots) return ERROR_PIPE_BUSY;
    listener = listen_at(pipe.socket_path(slot));
    if (!listener) return files::win32_error_from_errno(errno);
    occupy(h.slots[slot]);
    pipe.changed(h);
    return ERROR_SUCCESS;
  });
}

EndSettings server_settings(const Request& r) {
  EndSettings s;
  s.server = true;
  s.overlapped = (r.open_mode & FILE_FLAG_OVERLAPPED) != 0;
  s.can_read = (r.open_mode & PIPE_ACCESS_INBOUND) != 0;
  s.can_write = (r.open_mode & PIPE_ACCESS_OUTBOUND) != 0;
  s.may_set_state = true;
  s.pipe_mode = r.pipe_mode;
  s.config = r.config;
  return s;
}

HANDLE create_instance(const WCHAR* name, DWORD open_mode, DWORD pipe_mode, DWORD max_instances, DWORD out_size,
                       DWORD in_size, DWORD timeout, const SECURITY_ATTRIBUTES* sa) {
  Request r;
  if (DWORD err = parse_server_path(wview(name), r.key)) return fail(INVALID_HANDLE_VALUE, err);
  if (DWORD err = check_modes(open_mode, pipe_mode, max_instances)) return fail(INVALID_HANDLE_VALUE, err);
  r.creator = machine::effective_identity().user;
  if (DWORD err = pipe_descriptor(sa, r.creator, r.descriptor)) return fail(INVALID_HANDLE_VALUE, err);
  r.open_mode = open_mode;
  r.pipe_mode = pipe_mode;
  r.config = {open_mode & PIPE_ACCESS_DUPLEX, pipe_mode & PIPE_TYPE_MESSAGE, max_instances, out_size, in_size, timeout};
  auto pipe = SharedPipe::open(r.key, true);
  if (!pipe) return fail(INVALID_HANDLE_VALUE, files::win32_error_from_errno(errno));
  uint32_t slot = 0;
  UniqueFd listener;
  if (DWORD err = take_slot(*pipe, r, slot, listener)) return fail(INVALID_HANDLE_VALUE, err);
  HANDLE h = handle_insert(
      std::make_shared<PipeHandle>(PipeEnd::make_server(pipe, slot, std::move(listener), server_settings(r))));
  SetLastError(ERROR_SUCCESS);
  return h;
}

}  // namespace
}  // namespace winplat::pipes


WINBASEAPI HANDLE WINAPI CreateNamedPipeW(LPCWSTR lpName, DWORD dwOpenMode, DWORD dwPipeMode, DWORD nMaxInstances,
                                          DWORD nOutBufferSize, DWORD nInBufferSize, DWORD nDefaultTimeOut,
                                          LPSECURITY_ATTRIBUTES lpSecurityAttributes) {
  return winplat::edge::call("CreateNamedPipeW", INVALID_HANDLE_VALUE, [&] {
    return winplat::pipes::create_instance(lpName, dwOpenMode, dwPipeMode, nMaxInstances, nOutBufferSize, nInBufferSize,
                                           nDefaultTimeOut, lpSecurityAttributes);
  });
}
