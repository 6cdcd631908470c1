// WaitNamedPipe: until an instance of the pipe listens, or the time-out passes on the machine clock.
#include <chrono>

#include "base/api_edge.h"
#include "base/clock.h"
#include "base/utf16.h"
#include "files/api_edge.h"
#include "pipes/pipe_names.h"
#include "pipes/shared_pipe.h"

namespace winplat::pipes {
namespace {

using files::fail;

constexpr DWORD kUnsetDefaultTimeout = 50;                     // what a pipe created with time-out 0 stands for
constexpr auto kLongestSleep = std::chrono::milliseconds(50);  // a change in a process that died wakes nobody

enum class Look { kListening, kBusy, kMissing };

Look look(SharedPipe& pipe, DWORD& default_timeout, uint32_t& seq) {
  return pipe.locked([&](SharedHeader& h) {
    seq = load_shared(h.seq);
    if (pipe.drop_dead_and_count(h) == 0 || !pipe.names_this_key(h)) return Look::kMissing;
    default_timeout = h.config.default_timeout ? h.config.default_timeout : kUnsetDefaultTimeout;
    for (const Slot& s : h.slots)
      if (s.state == kListening) return Look::kListening;
    return Look::kBusy;
  });
}

BOOL wait_pipe(const WCHAR* name, DWORD timeout) {
  std::u16string key;
  if (DWORD err = parse_client_path(wview(name), key)) return fail(FALSE, err);
  auto pipe = SharedPipe::open(key, false);
  if (!pipe) return fail(FALSE, ERROR_FILE_NOT_FOUND);
  DWORD default_timeout = 0;
  uint32_t seq = 0;
  Look now = look(*pipe, default_timeout, seq);
  if (now == Look::kMissing) return fail(FALSE, ERROR_FILE_NOT_FOUND);
  if (timeout == NMPWAIT_USE_DEFAULT_WAIT) timeout = default_timeout;
  std::optional<std::chrono::steady_clock::time_point> deadline;
  if (timeout != NMPWAIT_WAIT_FOREVER) deadline = clock::deadline_after(timeout);
  while (now != Look::kListening) {
    auto sleep = std::chrono::duration_cast<std::chrono::nanoseconds>(kLongestSleep);
    if (deadline) {
      auto left = *deadline - std::chrono::steady_clock::now();
      if (left <= std::chrono::steady_clock::duration::zero()) return fail(FALSE, ERROR_SEM_TIMEOUT);
      sleep = std::min(sleep, std::chrono::duration_cast<std::chrono::nanoseconds>(left));
    }
    pipe->wait_change(seq, sleep);
    now = look(*pipe, default_timeout, seq);
  }
  return TRUE;
}

}  // namespace
}  // namespace winplat::pipes

WINBASEAPI BOOL WINAPI WaitNamedPipeW(LPCWSTR lpNamedPipeName, DWORD nTimeOut) {
  return winplat::edge::call("WaitNamedPipeW", FALSE,
                                 [&] { return winplat::pipes::wait_pipe(lpNamedPipeName, nTimeOut); });
}
