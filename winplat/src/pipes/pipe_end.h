// One end of a named pipe: a server instance (CreateNamedPipe) or a client (CreateFile). Its handle is
// an I/O object (PipeHandle), so ReadFile, WriteFile, FlushFileBuffers and CloseHandle reach it.
//
// A server instance owns its slot in the pipe's shared table and a listening socket; a client claims a
// listening slot, connects and sends its handshake, and the server takes the connection (accept and
// handshake) when ConnectNamedPipe, ReadFile or WriteFile first look. Operations that cannot finish at
// once wait in FIFO queues that the I/O thread moves on; a call without overlapped mode waits for its
// own operation. Windows' states and errors:
//   server listening      ReadFile/WriteFile ERROR_PIPE_LISTENING; a client may connect
//   connected             data flows; the peer gone: reads ERROR_BROKEN_PIPE, writes ERROR_NO_DATA
//   server disconnected   ERROR_PIPE_NOT_CONNECTED on both ends, unread data dropped
#pragma once
#include <windows.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "files/io_object.h"
#include "pipes/inbound.h"
#include "pipes/io_engine.h"
#include "pipes/peer_identity.h"
#include "pipes/shared_pipe.h"
#include "pipes/unix_socket.h"

namespace winplat::pipes {

struct EndSettings {
  bool server = false;
  bool overlapped = false;  // FILE_FLAG_OVERLAPPED
  bool can_read = false;
  bool can_write = false;
  bool may_set_state = false;  // FILE_WRITE_ATTRIBUTES: SetNamedPipeHandleState
  DWORD pipe_mode = 0;         // PIPE_TYPE_*, PIPE_READMODE_*, PIPE_NOWAIT bits
  PipeConfig config{};         // the pipe's, as the end saw it when it was made
};

class PipeEnd final : public Pollable {
 public:
  // A server instance in its slot, listening on `listener`.
  static std::shared_ptr<PipeEnd> make_server(std::shared_ptr<SharedPipe> pipe, uint32_t slot, UniqueFd listener,
                                              const EndSettings& settings);
  // A client connected through slot `slot` as its connection `conn_gen`.
  static std::shared_ptr<PipeEnd> make_client(std::shared_ptr<SharedPipe> pipe, uint32_t slot, uint64_t conn_gen,
                                              UniqueFd socket, const EndSettings& settings, PipePeer server);
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;

  // The last handle went: what is pending is cancelled, the instance leaves the pipe, the sockets close.
  void close();

  DWORD read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped);
  DWORD write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* overlapped);
  DWORD flush();

  DWORD connect(OVERLAPPED* overlapped);
  DWORD disconnect();
  DWORD peek(void* buffer, DWORD size, PeekResult& out);
  DWORD set_mode(DWORD mode);

  struct Info {
    bool server;
    DWORD mode;  // read mode and wait mode bits
    PipeConfig config;
  };
  Info info();
  // The live instances of the pipe.
  DWORD instances();
  // The other end: the client for a server (nullopt before a client connected), the server for a client.
  std::optional<PipePeer> peer();
  std::optional<PipePeer> self() const;

  // CancelIo (only the calling thread's operations) and CancelIoEx (`which`, or all when nullptr);
  // the number of operations cancelled.
  size_t cancel(const OVERLAPPED* which, bool calling_thread_only);

  void interest(std::vector<pollfd>& fds) override;
  void progress() override;

 private:
  enum class Phase { kListening, kConnected, kDisconnected };

  struct Op {
    OVERLAPPED* ov = nullptr;  // the caller's record, published at completion
    bool overlapped = false;   // the caller returned ERROR_IO_PENDING and goes on
    DWORD thread = 0;
    uint8_t* buffer = nullptr;  // read target
    DWORD length = 0;
    std::vector<uint8_t> frame;  // write: header + payload
    size_t sent = 0;
    bool done = false;
    DWORD error = ERROR_SUCCESS;
    DWORD bytes = 0;
  };
  using OpRef = std::shared_ptr<Op>;
  using Lock = std::unique_lock<std::mutex>;

  PipeEnd(std::shared_ptr<SharedPipe> pipe, uint32_t slot, const EndSettings& settings);

  // Connection management (pipe_end_connect.cpp).
  enum class Handshaking { kWaiting, kAccepted, kRefused };
  void try_accept();
  Handshaking take_handshake();
  void drop_connection();
  bool client_disconnected() const;
  void release_slot();

  // Data (pipe_end_io.cpp).
  void pump_in();
  std::optional<ReadResult> take_read(uint8_t* out, DWORD length);
  DWORD read_end_error() const;
  DWORD write_end_error() const;
  DWORD state_error();
  bool client_gone();
  void send_queued();
  void serve_reads();

  // Operations. Only a handle opened with FILE_FLAG_OVERLAPPED and an OVERLAPPED goes on without waiting.
  OpRef new_op(OVERLAPPED* ov) const;
  DWORD start(Lock& lock, OpRef op, DWORD& done);
  void complete(const OpRef& op, DWORD error, DWORD bytes);
  void fail_all(DWORD error);
  void fail_queue(std::deque<OpRef>& queue, DWORD error);

  std::shared_ptr<SharedPipe> pipe_;
  uint32_t slot_;
  EndSettings settings_;
  std::mutex lock_;
  Phase phase_;
  UniqueFd listener_;  // server only
  UniqueFd socket_;
  uint64_t conn_gen_ = 0;
  int pending_pid_ = 0;       // the kernel's word on the connection being accepted
  bool peer_eof_ = false;     // the peer closed its end (seen when reading)
  bool peer_broken_ = false;  // a send found the peer gone
  DWORD mode_;                // read mode and PIPE_NOWAIT
  std::optional<PipePeer> peer_;
  Inbound inbound_;
  std::deque<OpRef> reads_;
  std::deque<OpRef> writes_;
  OpRef connect_op_;
  bool closed_ = false;
};

// What the handle table holds. The I/O thread holds ends too (briefly, while it looks at them), so the
// end is closed when the handle goes, not when the last reference does: after CloseHandle the instance
// is free at once, as on Windows.
class PipeHandle final : public files::IoObject {
 public:
  explicit PipeHandle(std::shared_ptr<PipeEnd> end) : end_(std::move(end)) {}
  ~PipeHandle() override { end_->close(); }

  const char* type_name() const override { return "File"; }
  DWORD file_type() const override { return FILE_TYPE_PIPE; }
  DWORD read(void* buffer, DWORD length, DWORD& done, OVERLAPPED* ov) override {
    return end_->read(buffer, length, done, ov);
  }
  DWORD write(const void* buffer, DWORD length, DWORD& done, OVERLAPPED* ov) override {
    return end_->write(buffer, length, done, ov);
  }
  DWORD flush() override { return end_->flush(); }
  const std::shared_ptr<PipeEnd>& end() const { return end_; }

 private:
  std::shared_ptr<PipeEnd> end_;
};

// The end behind a pipe handle, or nullptr.
std::shared_ptr<PipeEnd> pipe_end_of(HANDLE h);

}  // namespace winplat::pipes
