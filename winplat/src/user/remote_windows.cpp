/*
 * Carries window calls between processes as one fixed-size request and one fixed-size reply per
 * connection. The remote_ functions fill a request and hand it to `exchange`, which connects to
 * the channel named for the target's pid, sends it and waits. In the target, the listener starts a
 * thread for each accepted connection, which runs the call there and writes back its result and
 * last error. The target must have opened its channel first, or the caller sees an invalid window
 * handle.
 */
#include "user/remote_windows.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "user/send_route.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// These values travel between processes, so both ends must agree on them.
enum Kind : uint32_t { kPost = 1, kSend = 2, kPlace = 3 };

struct Request {
  uint32_t kind;
  uint32_t msg;
  uint64_t hwnd;
  uint64_t wparam;
  int64_t lparam;
  uint32_t flags;
  uint32_t timeout;
  int32_t x, y, cx, cy;
  uint64_t after;
};
// The struct is sent as raw bytes, so its size and layout are the protocol: 64 bytes with no
// padding. Changing a field changes what the other process reads.
static_assert(sizeof(Request) == 64 && offsetof(Request, after) == 56);

struct Reply {
  int64_t result;
  uint32_t ok;
  uint32_t error;
};
static_assert(sizeof(Reply) == 16);

constexpr int kServeSliceMs = 10;  // host ms between looks at the caller's own queue while it waits

socklen_t channel_address(int pid, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::string name = "orbell-windows-" + std::to_string(pid);
  std::memcpy(addr.sun_path + 1, name.data(), name.size());  // sun_path[0] = 0: the abstract namespace
  // In the abstract namespace every byte counted is part of the name, so the length stops at its
  // last character. For pid 42 that is 2 + 1 + 17 = 20 bytes; passing the full struct size would
  // name another socket.
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

bool io_all(int fd, void* data, size_t n, bool write) {
  auto* p = static_cast<char*>(data);
  while (n) {
    // Stream sockets may move fewer bytes than asked, hence the loop. MSG_NOSIGNAL turns a closed
    // peer into an error instead of a SIGPIPE that would end the process.
    ssize_t r = write ? ::send(fd, p, n, MSG_NOSIGNAL) : ::recv(fd, p, n, 0);
    if (r < 0 && errno == EINTR) continue;
    // Zero from recv means the peer closed before all the bytes came.
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

// Runs the request through this process's ordinary window calls. The last error is cleared first
// so that an older one on this thread is not sent back as the reason for a failure.
Reply run(const Request& q) {
  Reply r{0, 0, ERROR_SUCCESS};
  auto h = reinterpret_cast<HWND>(q.hwnd);
  SetLastError(ERROR_SUCCESS);
  switch (q.kind) {
    case kPost:
      r.ok = PostMessageW(h, q.msg, q.wparam, q.lparam);
      break;
    case kSend: {
      DWORD_PTR result = 0;
      r.ok = send_message_timeout(h, q.msg, q.wparam, q.lparam, q.flags, q.timeout, &result) ? 1 : 0;
      r.result = static_cast<int64_t>(result);
      break;
    }
    case kPlace:
      r.ok = SetWindowPos(h, reinterpret_cast<HWND>(q.after), q.x, q.y, q.cx, q.cy, q.flags);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
  }
  if (!r.ok) r.error = GetLastError();
  return r;
}

void serve(int fd) {
  Request q{};
  // A request cut short gets no reply; closing the socket is what tells the caller.
  if (io_all(fd, &q, sizeof q, false)) {
    Reply r = run(q);
    io_all(fd, &r, sizeof r, true);
  }
  ::close(fd);
}

// Only processes of this host user may use the channel.
bool same_user(int fd) {
  ucred cred{};
  // The kernel supplies these credentials, so the peer does not state its own user id.
  socklen_t len = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

void listen_loop(int listener) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    if (!same_user(fd)) {
      ::close(fd);
      continue;
    }
    // Each connection has its own thread, so a send that takes long does not hold up other
    // callers.
    std::thread(serve, fd).detach();
  }
}

// Sends the request and waits for the reply; false with the last error set when the peer is gone.
bool exchange(const PublishedWindow& w, const Request& q, Reply& r, bool serve_own) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), false;
  sockaddr_un addr;
  socklen_t len = channel_address(w.process.pid, addr);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 && io_all(fd, const_cast<Request*>(&q), sizeof q, true);
  while (ok) {
    // The wait is cut into short slices so that this thread can answer messages sent to it; two
    // processes sending to each other would otherwise both stall. There is no limit here: a send's
    // timeout is applied by the target.
    pollfd p{fd, POLLIN, 0};
    int n = ::poll(&p, 1, kServeSliceMs);
    if (n > 0) break;
    if (n < 0 && errno != EINTR) ok = false;
    if (serve_own) handle_sent(current_queue());
  }
  // A hang-up also ends the poll loop, and this read then fails.
  ok = ok && io_all(fd, &r, sizeof r, false);
  ::close(fd);
  if (!ok) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return ok;
}

Request request(const PublishedWindow& w, Kind kind) {
  Request q{};
  q.kind = kind;
  q.hwnd = reinterpret_cast<uint64_t>(w.hwnd);
  return q;
}

}  // namespace

void open_window_channel() {
  // A failed attempt counts as the one run: the process stays without a channel and later calls do
  // not retry.
  static std::once_flag once;
  std::call_once(once, [] {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un addr;
    socklen_t len = channel_address(::getpid(), addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd, 16) != 0) {
      ::close(fd);
      return;
    }
    std::thread(listen_loop, fd).detach();
  });
}

// Messages outside the table pass, including private ones from WM_USER up, so a further message
// that carries a pointer needs an entry.
bool carries_pointer(UINT msg) {
  static constexpr UINT kPointers[] = {
      WM_CREATE,      WM_SETTEXT,    WM_GETTEXT, 0x001A /* WM_SETTINGCHANGE */, 0x001B /* WM_DEVMODECHANGE */,
      0x0024 /* WM_GETMINMAXINFO */, 0x002B /* WM_DRAWITEM */, 0x002C /* WM_MEASUREITEM */,
      0x002D /* WM_DELETEITEM */, 0x0039 /* WM_COMPAREITEM */, 0x0046 /* WM_WINDOWPOSCHANGING */,
      WM_WINDOWPOSCHANGED, WM_COPYDATA, WM_NOTIFY, WM_HELP, 0x007C /* WM_STYLECHANGING */,
      0x007D /* WM_STYLECHANGED */, WM_NCCREATE, 0x0083 /* WM_NCCALCSIZE */};
  for (UINT m : kPointers)
    if (m == msg) return true;
  return false;
}

BOOL remote_post(const PublishedWindow& w, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (carries_pointer(msg)) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  Request q = request(w, kPost);
  q.msg = msg;
  q.wparam = wparam;
  q.lparam = lparam;
  Reply r{};
  // `exchange` has set the last error itself when it returns false; `r.error` is meaningful only
  // after a full reply.
  if (!exchange(w, q, r, false)) return FALSE;
  if (!r.ok) SetLastError(r.error);
  return r.ok ? TRUE : FALSE;
}

LRESULT remote_send(const PublishedWindow& w, UINT msg, WPARAM wparam, LPARAM lparam, UINT flags, DWORD timeout,
                    PDWORD_PTR result) {
  if (carries_pointer(msg)) return SetLastError(ERROR_INVALID_PARAMETER), 0;
  Request q = request(w, kSend);
  q.msg = msg;
  q.wparam = wparam;
  q.lparam = lparam;
  q.flags = flags;
  q.timeout = timeout;
  Reply r{};
  // The return value tells only whether the send worked; what the window answered goes to
  // `*result`, so an answer of 0 is not a failure.
  if (!exchange(w, q, r, !(flags & SMTO_BLOCK))) return 0;
  if (!r.ok) return SetLastError(r.error), 0;
  if (result) *result = static_cast<DWORD_PTR>(r.result);
  return 1;
}

BOOL remote_place(const PublishedWindow& w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  Request q = request(w, kPlace);
  q.after = reinterpret_cast<uint64_t>(after);
  q.x = x;
  q.y = y;
  q.cx = cx;
  q.cy = cy;
  q.flags = flags;
  Reply r{};
  // Moving a window sends it messages, and their handlers may send back to this thread, so it
  // keeps serving them while it waits.
  if (!exchange(w, q, r, true)) return FALSE;
  if (!r.ok) SetLastError(r.error);
  return r.ok ? TRUE : FALSE;
}

}  // namespace winplat::user
