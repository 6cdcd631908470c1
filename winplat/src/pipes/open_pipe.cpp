// CreateFile on a pipe name: the client end. The client claims a listening instance in the pipe's
// shared table, connects to its socket and says who it is, all under the pipe's lock, so two clients
// never take one instance and a busy pipe reads as ERROR_PIPE_BUSY.
#include <unistd.h>

#include "base/machine.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "files/device_openers.h"
#include "files/share_table.h"
#include "pipes/pipe_end.h"
#include "pipes/pipe_names.h"
#include "pipes/pipe_security.h"
#include "pipes/wire.h"

namespace winplat::pipes {
namespace {

using files::fail;

struct Claim {
  uint32_t slot = 0;
  uint64_t conn_gen = 0;
  UniqueFd socket;
  PipePeer server;
  PipeConfig config{};
};

DWORD check_access(const SharedHeader& h, const std::string& account, DWORD rights) {
  // The client reads what the server writes (outbound) and writes what it reads (inbound).
  if ((rights & FILE_READ_DATA) && !(h.config.open_mode & PIPE_ACCESS_OUTBOUND)) return ERROR_ACCESS_DENIED;
  if ((rights & FILE_WRITE_DATA) && !(h.config.open_mode & PIPE_ACCESS_INBOUND)) return ERROR_ACCESS_DENIED;
  if (!may_open({h.descriptor, h.descriptor_length}, account, rights)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

DWORD impersonation_level(DWORD flags) {
  return (flags & SECURITY_SQOS_PRESENT) ? (flags & SECURITY_DELEGATION) : SECURITY_IMPERSONATION;
}

bool connect_slot(SharedPipe& pipe, Slot& s, uint32_t index, const Handshake& me, Claim& out) {
  UniqueFd fd = connect_to(pipe.socket_path(index));
  if (!fd) return false;
  auto hello = encode_handshake(me);
  auto frame = make_frame(hello.data(), static_cast<DWORD>(hello.size()));
  if (!send_all(fd.get(), frame.data(), frame.size())) return false;
  store_shared(s.conn_gen, s.conn_gen + 1);
  s.client_pid = static_cast<uint32_t>(::getpid());
  store_shared(s.state, uint32_t{kConnected});
  auto cred = peer_cred(fd.get());
  out.slot = index;
  out.conn_gen = s.conn_gen;
  out.server = PipePeer{cred ? static_cast<DWORD>(cred->pid) : s.server_pid, s.server_session, {}, 0};
  out.socket = std::move(fd);
  return true;
}

DWORD claim(SharedPipe& pipe, DWORD rights, const Handshake& me, Claim& out) {
  return pipe.locked([&](SharedHeader& h) -> DWORD {
    if (pipe.drop_dead_and_count(h) == 0 || !pipe.names_this_key(h)) return ERROR_FILE_NOT_FOUND;
    if (DWORD err = check_access(h, me.account, rights)) return err;
    for (uint32_t i = 0; i < kSlots; ++i) {
      if (h.slots[i].state != kListening || !connect_slot(pipe, h.slots[i], i, me, out)) continue;
      out.config = h.config;
      pipe.changed(h);
      return ERROR_SUCCESS;
    }
    return ERROR_PIPE_BUSY;
  });
}

EndSettings client_settings(DWORD rights, DWORD flags, const PipeConfig& config) {
  EndSettings s;
  s.overlapped = (flags & FILE_FLAG_OVERLAPPED) != 0;
  s.can_read = (rights & FILE_READ_DATA) != 0;
  s.can_write = (rights & FILE_WRITE_DATA) != 0;
  s.may_set_state = (rights & FILE_WRITE_ATTRIBUTES) != 0;
  s.pipe_mode = config.pipe_type;  // a client starts in byte read mode
  s.config = config;
  return s;
}

HANDLE open_client(LPCWSTR name, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD flags, HANDLE) {
  std::u16string key;
  if (DWORD err = parse_client_path(wview(name), key)) return fail(INVALID_HANDLE_VALUE, err);
  auto pipe = SharedPipe::open(key, false);
  if (!pipe) return fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
  DWORD rights = files::map_generic_access(access);
  auto id = machine::effective_identity();
  Handshake me{id.session, impersonation_level(flags), id.user};
  Claim c;
  if (DWORD err = claim(*pipe, rights, me, c)) return fail(INVALID_HANDLE_VALUE, err);
  auto end = PipeEnd::make_client(pipe, c.slot, c.conn_gen, std::move(c.socket),
                                  client_settings(rights, flags, c.config), std::move(c.server));
  HANDLE h = handle_insert(std::make_shared<PipeHandle>(end));
  SetLastError(ERROR_SUCCESS);
  return h;
}

[[maybe_unused]] const bool registered = files::register_device_opener(u"\\\\.\\pipe\\", &open_client, true);

}  // namespace
}  // namespace winplat::pipes
