#include "registrations.h"

#include <wtsapi32.h>

#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "broker_status.h"
#include "common/scoped_handles.h"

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

void DropDead(std::vector<Registration>& rows) {
  std::erase_if(rows, [](const Registration& r) { return !ProcessAlive(r.processId); });
}

std::u16string SessionUser(DWORD session) {
  LPWSTR text = nullptr;
  DWORD bytes = 0;
  if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, WTSUserName, &text, &bytes)) return {};
  std::u16string user = text ? text : u"";
  WTSFreeMemory(text);
  return user;
}

}  // namespace

bool ProcessAlive(DWORD processId) {
  ScopedHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  if (!process) return false;
  DWORD code = 0;
  return GetExitCodeProcess(process.get(), &code) && code == STILL_ACTIVE;
}

DWORD RegisterServer(const std::u16string& name, const Requester& who, std::u16string& pipeName) {
  if (who.remote) return kStatusDenied;
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  for (const Registration& r : t.rows)
    if (r.sessionId == who.sessionId && SameName(r.name, name)) return kStatusNameTaken;
  pipeName = NewPipeName(who.processId);
  if (pipeName.empty()) return kStatusNoServer;
  t.rows.push_back({name, pipeName, who.processId, who.sessionId});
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
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  std::vector<const Registration*> named;
  for (const Registration& r : t.rows)
    if (SameName(r.name, name)) named.push_back(&r);
  if (named.empty()) return std::nullopt;
  if (!who.remote)
    for (const Registration* r : named)
      if (r->sessionId == who.sessionId) return *r;
  if (!userName.empty())
    for (const Registration* r : named)
      if (SameName(SessionUser(r->sessionId), userName)) return *r;
  return *named.front();
}

DWORD LiveServerCount() {
  Table& t = table();
  std::lock_guard g(t.lock);
  DropDead(t.rows);
  return static_cast<DWORD>(t.rows.size());
}

}  // namespace broker
