// Reading, writing, flushing and peeking on a pipe end.
#include <cerrno>
#include <chrono>
#include <thread>

#include "pipes/overlapped.h"
#include "pipes/pipe_end.h"
#include "pipes/wire.h"

namespace winplat::pipes {
namespace {

constexpr size_t kReceiveChunk = 64 * 1024;
constexpr int kChunksPerPump = 16;  // the rest waits for the next round, so one busy peer cannot hold the thread
constexpr auto kFlushPoll = std::chrono::milliseconds(2);

}  // namespace

void PipeEnd::pump_in() {
  if (!socket_ || peer_eof_) return;
  std::vector<uint8_t> chunk(kReceiveChunk);
  for (int i = 0; i < kChunksPerPump; ++i) {
    ssize_t n = receive_some(socket_.get(), chunk.data(), chunk.size());
    if (n > 0) {
      inbound_.feed(chunk.data(), static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    peer_eof_ = true;  // the end of the stream, or a connection reset
    return;
  }
}

std::optional<ReadResult> PipeEnd::take_read(uint8_t* out, DWORD length) {
  return (mode_ & PIPE_READMODE_MESSAGE) ? inbound_.read_message(out, length) : inbound_.read_bytes(out, length);
}

DWORD PipeEnd::read_end_error() const { return client_disconnected() ? ERROR_PIPE_NOT_CONNECTED : ERROR_BROKEN_PIPE; }

DWORD PipeEnd::write_end_error() const { return client_disconnected() ? ERROR_PIPE_NOT_CONNECTED : ERROR_NO_DATA; }

DWORD PipeEnd::state_error() {
  if (!settings_.server) {
    if (!client_disconnected()) return ERROR_SUCCESS;
    inbound_.clear();  // a disconnect drops what the client had not read
    return ERROR_PIPE_NOT_CONNECTED;
  }
  if (phase_ == Phase::kListening) try_accept();
  if (phase_ == Phase::kListening) return ERROR_PIPE_LISTENING;
  if (phase_ == Phase::kDisconnected) return ERROR_PIPE_NOT_CONNECTED;
  return ERROR_SUCCESS;
}

DWORD PipeEnd::read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* ov) {
  done = 0;
  Lock lock(lock_);
  if (!settings_.can_read) return ERROR_ACCESS_DENIED;
  if (length > 0 && !buffer) return ERROR_NOACCESS;
  mark_started(ov);
  if (DWORD err = state_error()) return err;
  auto* out = static_cast<uint8_t*>(buffer);
  if (reads_.empty()) {
    pump_in();
    if (auto r = take_read(out, length)) {
      publish(ov, r->error, r->bytes);
      done = r->bytes;
      return r->error;
    }
    if (peer_eof_) return read_end_error();
  }
  if (mode_ & PIPE_NOWAIT) return ERROR_NO_DATA;
  OpRef op = new_op(ov);
  op->buffer = out;
  op->length = length;
  reads_.push_back(op);
  return start(lock, op, done);
}

void PipeEnd::serve_reads() {
  if (reads_.empty()) return;
  // The disconnect is looked at before the socket is drained, as read() does: the server's flush
  // returns once this end has taken the bytes, so a disconnect seen only after taking them came after
  // the flush, and what was flushed must still reach the reader.
  bool disconnected = client_disconnected();
  pump_in();
  if (disconnected) {
    inbound_.clear();
    fail_queue(reads_, ERROR_PIPE_NOT_CONNECTED);
    return;
  }
  while (!reads_.empty()) {
    auto r = take_read(reads_.front()->buffer, reads_.front()->length);
    if (!r) break;
    OpRef op = reads_.front();
    reads_.pop_front();
    complete(op, r->error, r->bytes);
  }
  if (!reads_.empty() && peer_eof_) fail_queue(reads_, read_end_error());
}

DWORD PipeEnd::write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* ov) {
  done = 0;
  Lock lock(lock_);
  if (!settings_.can_write) return ERROR_ACCESS_DENIED;
  if (length > 0 && !buffer) return ERROR_NOACCESS;
  mark_started(ov);
  if (DWORD err = state_error()) return err;
  if (peer_broken_ || peer_eof_) return write_end_error();
  // A byte pipe has nothing to carry for an empty write; a message pipe sends an empty message.
  if (length == 0 && !(settings_.pipe_mode & PIPE_TYPE_MESSAGE)) {
    publish(ov, ERROR_SUCCESS, 0);
    return ERROR_SUCCESS;
  }
  OpRef op = new_op(ov);
  op->frame = make_frame(buffer, length);
  if (writes_.empty()) {
    ssize_t n = send_some(socket_.get(), op->frame.data(), op->frame.size());
    if (n < 0) {
      peer_broken_ = true;
      return write_end_error();
    }
    op->sent = static_cast<size_t>(n);
    if (op->sent == op->frame.size()) {
      publish(ov, ERROR_SUCCESS, length);
      done = length;
      return ERROR_SUCCESS;
    }
  }
  writes_.push_back(op);
  return start(lock, op, done);
}

void PipeEnd::send_queued() {
  while (!writes_.empty()) {
    OpRef op = writes_.front();
    ssize_t n = peer_broken_ ? -1 : send_some(socket_.get(), op->frame.data() + op->sent, op->frame.size() - op->sent);
    if (n < 0) {
      peer_broken_ = true;
      fail_queue(writes_, write_end_error());
      return;
    }
    op->sent += static_cast<size_t>(n);
    if (op->sent < op->frame.size()) return;
    writes_.pop_front();
    complete(op, ERROR_SUCCESS, static_cast<DWORD>(op->frame.size() - kFrameHeader));
  }
}

DWORD PipeEnd::flush() {
  // Windows returns once the peer has read everything written; here: once the peer's winplat has
  // taken it from the socket.
  for (;;) {
    {
      Lock lock(lock_);
      if (!settings_.can_write || phase_ != Phase::kConnected || !socket_) return ERROR_SUCCESS;
      if (client_disconnected()) return ERROR_PIPE_NOT_CONNECTED;
      if (writes_.empty() && unread_by_peer(socket_.get()) == 0) return ERROR_SUCCESS;
      if (peer_broken_ || peer_hung_up(socket_.get())) return ERROR_BROKEN_PIPE;
    }
    std::this_thread::sleep_for(kFlushPoll);
  }
}

DWORD PipeEnd::peek(void* buffer, DWORD size, PeekResult& out) {
  Lock lock(lock_);
  if (!settings_.can_read) return ERROR_ACCESS_DENIED;
  if (DWORD err = state_error()) return err;
  pump_in();
  if (inbound_.empty() && peer_eof_) return read_end_error();
  out = inbound_.peek(static_cast<uint8_t*>(buffer), buffer ? size : 0, settings_.pipe_mode & PIPE_TYPE_MESSAGE);
  return ERROR_SUCCESS;
}

DWORD PipeEnd::set_mode(DWORD mode) {
  Lock lock(lock_);
  if (!settings_.may_set_state) return ERROR_ACCESS_DENIED;
  if (mode & ~(PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) return ERROR_INVALID_PARAMETER;
  if ((mode & PIPE_READMODE_MESSAGE) && !(settings_.pipe_mode & PIPE_TYPE_MESSAGE)) return ERROR_INVALID_PARAMETER;
  mode_ = mode;
  return ERROR_SUCCESS;
}

}  // namespace winplat::pipes
