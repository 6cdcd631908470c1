#include "relay_connections.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace broker {
namespace {

constexpr size_t kKeptPerServer = 2;
constexpr size_t kKeptInAll = 64;
constexpr DWORD kBusyWaitMs = 10000;
constexpr WCHAR kPipePrefix[] = u"\\\\.\\pipe\\";
// Data and the read mode; the server may identify the broker but not act as it.
constexpr DWORD kRights = GENERIC_READ | FILE_WRITE_DATA | FILE_WRITE_ATTRIBUTES;
constexpr DWORD kFlags = FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

struct Kept {
  std::mutex lock;
  std::vector<RelayConnection> idle;  // oldest first
};
// Never destroyed: a worker may still relay while the process ends.
Kept& KeptConnections() {
  static Kept* kept = new Kept;
  return *kept;
}

bool Serves(const RelayConnection& c, const Registration& server) {
  return c.processId == server.processId && c.pipeName == server.pipeName;
}

ScopedHandle OpenPipe(const std::u16string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    ScopedHandle pipe(CreateFileW(path.c_str(), kRights, 0, nullptr, OPEN_EXISTING, kFlags, nullptr));
    if (pipe || GetLastError() != ERROR_PIPE_BUSY || !WaitNamedPipeW(path.c_str(), kBusyWaitMs)) return pipe;
  }
  return ScopedHandle();
}

}  // namespace

std::optional<RelayConnection> OpenRelayConnection(const Registration& server) {
  RelayConnection c{server.pipeName, server.processId, OpenPipe(kPipePrefix + server.pipeName),
                    ScopedHandle(CreateEventW(nullptr, TRUE, FALSE, nullptr))};
  if (!c.pipe || !c.event) return std::nullopt;
  DWORD mode = PIPE_READMODE_MESSAGE;
  if (!SetNamedPipeHandleState(c.pipe.get(), &mode, nullptr, nullptr)) return std::nullopt;
  // The pipe is only the server's when the registrant itself serves it.
  ULONG serving = 0;
  if (!GetNamedPipeServerProcessId(c.pipe.get(), &serving) || serving != server.processId) return std::nullopt;
  return c;
}

std::optional<RelayConnection> TakeKept(const Registration& server) {
  Kept& kept = KeptConnections();
  std::lock_guard<std::mutex> hold(kept.lock);
  auto it = std::find_if(kept.idle.rbegin(), kept.idle.rend(), [&](const auto& c) { return Serves(c, server); });
  if (it == kept.idle.rend()) return std::nullopt;
  RelayConnection c = std::move(*it);
  kept.idle.erase(std::next(it).base());
  return c;
}

void Keep(RelayConnection connection) {
  Kept& kept = KeptConnections();
  std::lock_guard<std::mutex> hold(kept.lock);
  auto same = [&](const RelayConnection& c) {
    return c.processId == connection.processId && c.pipeName == connection.pipeName;
  };
  if (static_cast<size_t>(std::count_if(kept.idle.begin(), kept.idle.end(), same)) >= kKeptPerServer) return;
  if (kept.idle.size() >= kKeptInAll) kept.idle.erase(kept.idle.begin());
  kept.idle.push_back(std::move(connection));
}

}  // namespace broker
