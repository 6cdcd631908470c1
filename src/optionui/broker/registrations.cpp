#include "registrations.h"

#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "broker_status.h"
#include "common/scoped_handles.h"
#include "manager.h"
#include "peer_account.h"

namespace broker {
namespace {

struct Table {
  std::mutex lock;
  std::vector<Registration> rows;  // in registration order
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

bool SameName(const std::u16string& a, const std::u16string& b) { return lstrcmpiW(a.c_str(), b.c_str()) == 0; }

std::u16string Hex(uint64_t value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789abcdef";
  std::u16string s(static_cast<size_t>(digits), u'0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4) s[static_cast<size_t>(i)] = kDigits[value & 15];
  return s;
}

// Unguessable, so no other process can create the server's pipe before the server does: the salt comes
// from the system's random source for every name. Empty when that source fails.
std::u16string NewPipeName(DWORD processId) {
  static std::atomic<DWORD> sequence{0};
  uint64_t salt = 0;
  try {
    std::random_device source;
    salt = (static_cast<uint64_t>(source()) << 32) | source();
  } catch (...) {
    return {};
  }
  return u"ZpsOuSrv." + Hex(processId, 8) + u"." + Hex(++sequence, 4) + u"." + Hex(salt, 16);
}

bool Alive(const Registration& r) { return WaitForSingleObject(r.process.get(), 0) == WAIT_TIMEOUT; }

void DropDead(std::vector<Registration>& rows) {
  std::erase_if(rows, [](const Registration& r) { return !Alive(r); });
}

// The session managers' name belongs to the broker's own program, run by the session's logged-on user:
// no other program and no other account can take the language monitor's requests.
bool MayHoldName(const std::u16string& name, HANDLE process, const std::u16string& account, DWORD session) {
  if (!SameName(name, kManagerName)) return true;
  std::u16string user = SessionAccount(session);
  return !user.empty() && user == account && RunsThisProgram(process);
}

std::shared_ptr<void> OpenRegistrant(DWORD processId) {
  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
  if (!process) return nullptr;
  return std::shared_ptr<void>(process, [](void* h) { CloseHandle(h); });
}

// The one candidate; of several, the only one in the requester's session; else none.
std::optional<Registration> Only(const std::vector<const Registration*>& rows, const Requester& who) {
  if (rows.size() == 1) return *rows.front();
  const Registration* found = nullptr;
  for (const Registration* r : rows) {
    if (who.remote || r->sessionId != who.sessionId) continue;
    if (found) return std::nullopt;
    found = r;
  }
  return found ? std::optional<Registration>(*found) : std::nullopt;
}

}  // namespace

DWORD RegisterServer(const std::u16string& name, const Requester& who, std::u16string& pipeName) {
  if (who.remote) return kStatusDenied;
  std::shared_ptr<void> process = OpenRegistrant(who.processId);
  if (!process) return kStatusNoIdentity;
  std::u16string account = ProcessAccount(process.get());
  if (account.empty()) return kStatusNoIdentity;
  if (!MayHoldName(name, process.get(), account, who.sessionId)) return kStatusDenied;
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  size_t held = 0;
  for (const Registration& r : t.rows) {
    if (r.sessionId == who.sessionId && SameName(r.name, name)) return kStatusNameTaken;
    if (r.processId == who.processId) ++held;
  }
  if (held >= kMaxNamesPerProcess) return kStatusTooMany;
  pipeName = NewPipeName(who.processId);
  if (pipeName.empty()) return kStatusNoServer;
  t.rows.push_back({name, pipeName, who.processId, who.sessionId, account, std::move(process)});
  return 0;
}

DWORD UnregisterServer(const std::u16string& name, const Requester& who) {
  if (who.remote) return kStatusDenied;
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  bool nameKnown = false;
  for (auto it = t.rows.begin(); it != t.rows.end(); ++it) {
    if (!SameName(it->name, name)) continue;
    nameKnown = true;
    if (it->processId == who.processId) {
      t.rows.erase(it);
      return 0;
    }
  }
  return nameKnown ? kStatusDenied : kStatusNoServer;
}

std::optional<Registration> FindServer(const std::u16string& name, const Requester& who,
                                       const std::u16string& userName) {
  std::u16string wanted = userName.empty() ? std::u16string() : NamedAccount(userName);
  if (!userName.empty() && wanted.empty()) return std::nullopt;
  Table& t = table();
  std::lock_guard g(t.lock);
  // Only the rows of this name are looked at: each costs one zero wait on its kept process handle.
  std::erase_if(t.rows, [&name](const Registration& r) { return SameName(r.name, name) && !Alive(r); });
  std::vector<const Registration*> named, chosen;
  for (const Registration& r : t.rows)
    if (SameName(r.name, name)) named.push_back(&r);
  if (!wanted.empty()) {
    for (const Registration* r : named)
      if (r->account == wanted) chosen.push_back(r);
    return Only(chosen, who);
  }
  if (!who.remote)
    for (const Registration* r : named)
      if (r->sessionId == who.sessionId && r->account == who.account) return *r;
  if (named.size() == 1) return *named.front();
  return std::nullopt;
}

DWORD LiveServerCount() {
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  return static_cast<DWORD>(t.rows.size());
}

}  // namespace broker
