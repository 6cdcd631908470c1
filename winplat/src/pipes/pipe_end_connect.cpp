// Connecting and disconnecting a server instance, and the shared slot's part in it.
#include <unistd.h>

#include "pipes/overlapped.h"
#include "pipes/pipe_end.h"
#include "pipes/wire.h"

namespace winplat::pipes {

void PipeEnd::try_accept() {
  while (phase_ == Phase::kListening) {
    if (!socket_) {
      UniqueFd fd = accept_from(listener_.get());
      if (!fd) return;
      // Only processes of this host user reach the run folder; anyone else is turned away.
      auto cred = peer_cred(fd.get());
      if (!cred || cred->uid != ::geteuid()) continue;
      socket_ = std::move(fd);
      pending_pid_ = cred->pid;
      inbound_.clear();
      peer_eof_ = peer_broken_ = false;
    }
    pump_in();
    switch (take_handshake()) {
      case Handshaking::kAccepted:
        phase_ = Phase::kConnected;
        conn_gen_ = load_shared(pipe_->header().slots[slot_].conn_gen);
        return;
      case Handshaking::kWaiting:
        if (!peer_eof_) return;
        break;  // gone before it said who it is
      case Handshaking::kRefused:
        break;
    }
    drop_connection();
  }
}

PipeEnd::Handshaking PipeEnd::take_handshake() {
  std::vector<uint8_t> payload;
  switch (inbound_.take_first(payload, kMaxHandshake)) {
    case Inbound::First::kWaiting:
      return Handshaking::kWaiting;
    case Inbound::First::kTooLong:
      return Handshaking::kRefused;
    case Inbound::First::kReady:
      break;
  }
  auto hs = decode_handshake(payload);
  if (!hs) return Handshaking::kRefused;
  peer_ = PipePeer{static_cast<DWORD>(pending_pid_), hs->session, hs->account, hs->impersonation};
  return Handshaking::kAccepted;
}

void PipeEnd::drop_connection() {
  socket_.reset();
  inbound_.clear();
  peer_.reset();
  peer_eof_ = peer_broken_ = false;
  wake_engine();
}

bool PipeEnd::client_disconnected() const {
  return !settings_.server && load_shared(pipe_->header().slots[slot_].ended) == conn_gen_ * 2 + 1;
}

bool PipeEnd::client_gone() {
  pump_in();
  return peer_eof_ && inbound_.empty();
}

DWORD PipeEnd::connect(OVERLAPPED* ov) {
  Lock lock(lock_);
  if (!settings_.server) return ERROR_INVALID_FUNCTION;
  mark_started(ov);
  if (connect_op_) return ERROR_PIPE_LISTENING;
  if (phase_ == Phase::kDisconnected) {
    pipe_->locked([&](SharedHeader& h) {
      store_shared(h.slots[slot_].state, uint32_t{kListening});
      pipe_->changed(h);
    });
    phase_ = Phase::kListening;
  }
  try_accept();
  if (phase_ == Phase::kConnected) {
    // A client that came and went before the call leaves nothing to serve.
    if (client_gone()) return ERROR_NO_DATA;
    // Connected before the call: the caller sets its event; the record shows a finished operation so
    // that GetOverlappedResult reports the connection.
    store_result(ov, ERROR_SUCCESS, 0);
    return ERROR_PIPE_CONNECTED;
  }
  if (mode_ & PIPE_NOWAIT) return ERROR_PIPE_LISTENING;
  OpRef op = new_op(ov);
  connect_op_ = op;
  DWORD unused = 0;
  return start(lock, op, unused);
}

DWORD PipeEnd::disconnect() {
  Lock lock(lock_);
  if (!settings_.server) return ERROR_INVALID_FUNCTION;
  if (phase_ == Phase::kDisconnected) return ERROR_PIPE_NOT_CONNECTED;
  pipe_->locked([&](SharedHeader& h) {
    Slot& s = h.slots[slot_];
    if (s.state == kConnected) store_shared(s.ended, s.conn_gen * 2 + 1);
    store_shared(s.state, uint32_t{kDisconnected});
    // A client that connected but was never taken is ended too.
    while (UniqueFd waiting = accept_from(listener_.get())) {
    }
    pipe_->changed(h);
  });
  drop_connection();
  phase_ = Phase::kDisconnected;
  fail_all(ERROR_PIPE_NOT_CONNECTED);
  return ERROR_SUCCESS;
}

void PipeEnd::release_slot() {
  pipe_->locked([&](SharedHeader& h) {
    Slot& s = h.slots[slot_];
    if (s.state == kFree || s.server_pid != static_cast<uint32_t>(::getpid())) return;
    if (s.state == kConnected) store_shared(s.ended, s.conn_gen * 2);
    store_shared(s.state, uint32_t{kFree});
    ::unlink(pipe_->socket_path(slot_).c_str());
    pipe_->changed(h);
  });
}

}  // namespace winplat::pipes
