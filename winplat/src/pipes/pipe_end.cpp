// Pipe ends: their making and end, the operation queues and the I/O thread's view of them.
#include "pipes/pipe_end.h"

#include <unistd.h>

#include "base/machine.h"
#include "pipes/overlapped.h"

namespace winplat::pipes {

PipeEnd::PipeEnd(std::shared_ptr<SharedPipe> pipe, uint32_t slot, const EndSettings& settings)
    : pipe_(std::move(pipe)),
      slot_(slot),
      settings_(settings),
      phase_(settings.server ? Phase::kListening : Phase::kConnected),
      mode_(settings.pipe_mode & (PIPE_READMODE_MESSAGE | PIPE_NOWAIT)) {}

std::shared_ptr<PipeEnd> PipeEnd::make_server(std::shared_ptr<SharedPipe> pipe, uint32_t slot, UniqueFd listener,
                                              const EndSettings& settings) {
  std::shared_ptr<PipeEnd> end(new PipeEnd(std::move(pipe), slot, settings));
  end->listener_ = std::move(listener);
  watch(end);
  return end;
}

std::shared_ptr<PipeEnd> PipeEnd::make_client(std::shared_ptr<SharedPipe> pipe, uint32_t slot, uint64_t conn_gen,
                                              UniqueFd socket, const EndSettings& settings, PipePeer server) {
  std::shared_ptr<PipeEnd> end(new PipeEnd(std::move(pipe), slot, settings));
  end->socket_ = std::move(socket);
  end->conn_gen_ = conn_gen;
  end->peer_ = std::move(server);
  watch(end);
  return end;
}

void PipeEnd::close() {
  Lock lock(lock_);
  if (closed_) return;
  closed_ = true;
  // Closing the last handle cancels what is still pending, as Windows' cleanup of the file does.
  fail_all(ERROR_OPERATION_ABORTED);
  if (settings_.server) release_slot();
  socket_.reset();
  listener_.reset();
  phase_ = Phase::kDisconnected;
  wake_engine();
}

PipeEnd::OpRef PipeEnd::new_op(OVERLAPPED* ov) const {
  auto op = std::make_shared<Op>();
  op->ov = ov;
  op->overlapped = settings_.overlapped && ov;
  op->thread = GetCurrentThreadId();
  return op;
}

DWORD PipeEnd::start(Lock& lock, OpRef op, DWORD& done) {
  wake_engine();
  if (op->overlapped) return ERROR_IO_PENDING;
  lock.unlock();
  wait_for_completion([&] { return op->done; });
  done = op->bytes;
  return op->error;
}

void PipeEnd::complete(const OpRef& op, DWORD error, DWORD bytes) {
  op->error = error;
  op->bytes = bytes;
  publish(op->ov, error, bytes);
  signal_completion([&] { op->done = true; });
}

void PipeEnd::fail_queue(std::deque<OpRef>& queue, DWORD error) {
  auto ops = std::move(queue);
  queue.clear();
  for (auto& op : ops) complete(op, error, 0);
}

void PipeEnd::fail_all(DWORD error) {
  fail_queue(reads_, error);
  fail_queue(writes_, error);
  if (auto op = std::move(connect_op_)) complete(op, error, 0);
}

size_t PipeEnd::cancel(const OVERLAPPED* which, bool calling_thread_only) {
  Lock lock(lock_);
  DWORD tid = GetCurrentThreadId();
  auto chosen = [&](const OpRef& op) {
    return op->overlapped && (!which || op->ov == which) && (!calling_thread_only || op->thread == tid);
  };
  std::vector<OpRef> cancelled;
  auto take = [&](std::deque<OpRef>& q, bool started_stays) {
    for (auto it = q.begin(); it != q.end();) {
      // A write whose first bytes went out cannot be taken back from the stream; it completes.
      if (chosen(*it) && !(started_stays && (*it)->sent > 0)) {
        cancelled.push_back(*it);
        it = q.erase(it);
      } else {
        ++it;
      }
    }
  };
  take(reads_, false);
  take(writes_, true);
  if (connect_op_ && chosen(connect_op_)) cancelled.push_back(std::move(connect_op_));
  for (auto& op : cancelled) complete(op, ERROR_OPERATION_ABORTED, 0);
  return cancelled.size();
}

void PipeEnd::interest(std::vector<pollfd>& fds) {
  Lock lock(lock_);
  if (closed_) return;
  if (phase_ == Phase::kListening && connect_op_) {
    fds.push_back({socket_ ? socket_.get() : listener_.get(), POLLIN, 0});
    return;
  }
  if (phase_ != Phase::kConnected || !socket_) return;
  short events = static_cast<short>((reads_.empty() ? 0 : POLLIN) | (writes_.empty() ? 0 : POLLOUT));
  if (events) fds.push_back({socket_.get(), events, 0});
}

void PipeEnd::progress() {
  Lock lock(lock_);
  if (closed_) return;
  if (phase_ == Phase::kListening && connect_op_) {
    try_accept();
    if (phase_ == Phase::kConnected) {
      OpRef op = std::move(connect_op_);
      complete(op, ERROR_SUCCESS, 0);
    }
  }
  if (phase_ == Phase::kConnected) {
    serve_reads();
    send_queued();
  }
}

PipeEnd::Info PipeEnd::info() {
  Lock lock(lock_);
  return {settings_.server, mode_, settings_.config};
}

DWORD PipeEnd::instances() {
  return pipe_->locked([&](SharedHeader& h) { return pipe_->drop_dead_and_count(h); });
}

std::optional<PipePeer> PipeEnd::peer() {
  Lock lock(lock_);
  if (settings_.server && phase_ != Phase::kConnected) return std::nullopt;
  return peer_;
}

std::optional<PipePeer> PipeEnd::self() const {
  auto id = machine::identity();
  return PipePeer{static_cast<DWORD>(::getpid()), id.session, id.user, 0};
}

std::shared_ptr<PipeEnd> pipe_end_of(HANDLE h) {
  auto handle = handle_as<PipeHandle>(h);
  return handle ? handle->end() : nullptr;
}

std::optional<PipePeer> client_identity(HANDLE server_end) {
  auto end = pipe_end_of(server_end);
  if (!end || !end->info().server) return std::nullopt;
  return end->peer();
}

}  // namespace winplat::pipes
