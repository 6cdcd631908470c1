// WTSEnumerateSessionsW, WTSQuerySessionInformationW, WTSFreeMemory, WTSGetActiveConsoleSessionId.
#include <wtsapi32.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "net/api_buffers.h"
#include "wts/session_table.h"

namespace {

using winplat::net::BufferFamily;
using winplat::wts::Session;

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

DWORD resolve_session(DWORD id) { return id == WTS_CURRENT_SESSION ? winplat::machine::identity().session : id; }

// One block: the records, then their station names.
BOOL enumerate(PWTS_SESSION_INFOW* out, DWORD* count) {
  auto list = winplat::wts::sessions();
  size_t bytes = list.size() * sizeof(WTS_SESSION_INFOW);
  for (const auto& s : list) bytes += (s.station.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<BYTE*>(winplat::net::buffer_alloc(BufferFamily::kWts, bytes));
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  auto* records = reinterpret_cast<WTS_SESSION_INFOW*>(block);
  auto* strings = reinterpret_cast<WCHAR*>(block + list.size() * sizeof(WTS_SESSION_INFOW));
  for (size_t i = 0; i < list.size(); ++i) {
    std::memcpy(strings, list[i].station.c_str(), (list[i].station.size() + 1) * sizeof(WCHAR));
    records[i] = {list[i].id, strings, list[i].state};
    strings += list[i].station.size() + 1;
  }
  *out = records;
  *count = static_cast<DWORD>(list.size());
  return TRUE;
}

std::u16string computer_name() {
  WCHAR name[64] = {};
  DWORD size = 64;
  return ::GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string();
}

// What a class answers for a session: a string, or a number of `width` bytes.
struct InfoValue {
  std::u16string text;
  DWORD number = 0;
  size_t width = 0;  // 0: text
};

InfoValue text(std::u16string s) { return {std::move(s)}; }
InfoValue number(DWORD v, size_t width) { return {u"", v, width}; }

struct InfoRow {
  WTS_INFO_CLASS info;
  InfoValue (*value)(const Session&);
};
const InfoRow kInfo[] = {
    {WTSInitialProgram, [](const Session&) { return text(u""); }},
    {WTSApplicationName, [](const Session&) { return text(u""); }},
    {WTSWorkingDirectory, [](const Session&) { return text(u""); }},
    {WTSOEMId, [](const Session&) { return text(u""); }},
    {WTSSessionId, [](const Session& s) { return number(s.id, sizeof(DWORD)); }},
    {WTSUserName, [](const Session& s) { return text(s.user); }},
    {WTSWinStationName, [](const Session& s) { return text(s.station); }},
    // Local accounts belong to the computer; a session without a user has no domain.
    {WTSDomainName, [](const Session& s) { return text(s.user.empty() ? u"" : computer_name()); }},
    {WTSConnectState, [](const Session& s) { return number(static_cast<DWORD>(s.state), sizeof(DWORD)); }},
    {WTSClientBuildNumber, [](const Session&) { return number(0, sizeof(DWORD)); }},
    {WTSClientName, [](const Session& s) { return text(s.client); }},
    {WTSClientDirectory, [](const Session&) { return text(u""); }},
    {WTSClientProductId, [](const Session&) { return number(0, sizeof(USHORT)); }},
    {WTSClientHardwareId, [](const Session&) { return number(0, sizeof(DWORD)); }},
    // 0 the console, 2 a remote desktop client.
    {WTSClientProtocolType, [](const Session& s) { return number(s.client.empty() ? 0 : 2, sizeof(USHORT)); }},
};

std::optional<InfoValue> info_value(const Session& s, WTS_INFO_CLASS c) {
  for (const auto& row : kInfo)
    if (row.info == c) return row.value(s);
  return std::nullopt;
}

BOOL query(DWORD id, WTS_INFO_CLASS c, LPWSTR* out, DWORD* bytes_out) {
  if (static_cast<DWORD>(c) > static_cast<DWORD>(WTSIsRemoteSession)) return fail(ERROR_INVALID_PARAMETER);
  auto session = winplat::wts::find_session(resolve_session(id));
  if (!session) return fail(ERROR_FILE_NOT_FOUND);
  auto value = info_value(*session, c);
  if (!value) return fail(ERROR_NOT_SUPPORTED);
  size_t bytes = value->width ? value->width : (value->text.size() + 1) * sizeof(WCHAR);
  void* block = winplat::net::buffer_alloc(BufferFamily::kWts, bytes);
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  if (value->width)
    std::memcpy(block, &value->number, value->width);  // little-endian: the low bytes first
  else
    std::memcpy(block, value->text.c_str(), bytes);
  *out = static_cast<LPWSTR>(block);
  *bytes_out = static_cast<DWORD>(bytes);
  return TRUE;
}

}  // namespace

BOOL WINAPI WTSEnumerateSessionsW(HANDLE hServer, DWORD Reserved, DWORD Version, PWTS_SESSION_INFOW* ppSessionInfo,
                                  DWORD* pCount) {
  return winplat::edge::call("WTSEnumerateSessionsW", FALSE, [&]() -> BOOL {
  if (hServer != WTS_CURRENT_SERVER_HANDLE) return fail(ERROR_INVALID_HANDLE);
  if (Reserved != 0 || Version != 1 || !ppSessionInfo || !pCount) return fail(ERROR_INVALID_PARAMETER);
  return enumerate(ppSessionInfo, pCount);
  });
}

BOOL WINAPI WTSQuerySessionInformationW(HANDLE hServer, DWORD SessionId, WTS_INFO_CLASS WTSInfoClass, LPWSTR* ppBuffer,
                                        DWORD* pBytesReturned) {
  return winplat::edge::call("WTSQuerySessionInformationW", FALSE, [&]() -> BOOL {
  if (hServer != WTS_CURRENT_SERVER_HANDLE) return fail(ERROR_INVALID_HANDLE);
  if (!ppBuffer || !pBytesReturned) return fail(ERROR_INVALID_PARAMETER);
  return query(SessionId, WTSInfoClass, ppBuffer, pBytesReturned);
  });
}

void WINAPI WTSFreeMemory(PVOID pMemory) {
  winplat::edge::run("WTSFreeMemory", [&] {
  if (pMemory) winplat::net::buffer_free(BufferFamily::kWts, pMemory);
  });
}

DWORD WINAPI WTSGetActiveConsoleSessionId(void) {
  return winplat::edge::always("WTSGetActiveConsoleSessionId", {}, [&]() -> DWORD {
  try {
    for (const auto& s : winplat::wts::sessions())
      if (winplat::equal_nocase(s.station, u"Console")) return s.id;
  } catch (...) {
  }
  return 0xFFFFFFFFu;
  });
}
