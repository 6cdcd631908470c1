// Getting the job's status monitor: the user's manager starts one under a fresh server name, and the
// monitor opens a session to it once it answers the probe.
#include "langmon/monitor_session.h"

#include <strsafe.h>

#include <cstring>
#include <mutex>

#include "common/lm_records.h"
#include "langmon/lm_model.h"
#include "langmon/lmui_commands.h"
#include "optionui/runtime/ou_session.h"

namespace {

constexpr DWORD kSessionFlags = 1;
constexpr int kProbeTries = 10;
constexpr DWORD kProbeIntervalMs = 1000;
constexpr DWORD kProbeReplyBytes = 524;

POU_SESSION_INFO AsSession(HANDLE session) { return static_cast<POU_SESSION_INFO>(session); }

struct ManagerSession {
  POU_SESSION_INFO session;
  ~ManagerSession() {
    if (session) RtouCloseSession(session);
  }
};

// The time stamp of a new server name: the UTC time, at least a millisecond after the last one this
// process used, so that jobs starting at once on two ports never share a name.
SYSTEMTIME NextStamp() {
  static std::mutex lock;
  static UINT64 last = 0;
  constexpr UINT64 kMillisecond = 10000;  // in 100 ns units
  SYSTEMTIME now{};
  GetSystemTime(&now);
  FILETIME ft{};
  if (!SystemTimeToFileTime(&now, &ft)) return now;
  UINT64 stamp = (UINT64{ft.dwHighDateTime} << 32 | ft.dwLowDateTime) / kMillisecond * kMillisecond;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (stamp <= last) stamp = last + kMillisecond;
    last = stamp;
  }
  ft.dwLowDateTime = static_cast<DWORD>(stamp);
  ft.dwHighDateTime = static_cast<DWORD>(stamp >> 32);
  SYSTEMTIME out = now;
  return FileTimeToSystemTime(&ft, &out) ? out : now;
}

// The new command server's name: the driver name and the time stamp. False when it does not fit the
// runtime's server names (the status monitor could not register it).
bool MakeServerName(const LM_PORT_RECORD* record, WCHAR (&name)[OU_SERVER_NAME_CHARS]) {
  SYSTEMTIME now = NextStamp();
  WCHAR driver[kLmPathChars] = {};
  lstrcpynW(driver, record->DriverName, kLmPathChars);
  HRESULT hr = StringCchPrintfW(name, OU_SERVER_NAME_CHARS, kLmuiServerNameFormat, driver, now.wYear, now.wMonth,
                                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return SUCCEEDED(hr);
}

bool Launch(LM_PORT_RECORD* record, POU_SESSION_INFO manager, const WCHAR* serverName) {
  MANAGE_REQUEST request{};
  request.code = MANAGE_CMD_LAUNCH_UI;
  lstrcpynW(request.serverName, serverName, LM_NAME_CHARS);
  lstrcpynW(request.programName, kLmStatusMonitorProgram, LM_NAME_CHARS);
  MANAGE_REPLY reply{};
  DWORD got = 0;
  if (!RtouSendMessage(manager, &request, sizeof request, &reply, sizeof reply, &got)) {
    record->SessionError = kSessionLaunchFailed;
    return false;
  }
  if (reply.result == 0) {
    record->SessionError = kSessionManagerRefused;
    return false;
  }
  // The folder comes from another process: it is taken up to its field's end and terminated here.
  lstrcpynW(record->PreviewFolder, reply.previewFolder, kLmPathChars);
  return true;
}

// One try at the new server: the session when it opens and answers the probe with a non-zero word.
POU_SESSION_INFO Probe(LM_PORT_RECORD* record, const WCHAR* serverName, LPCWSTR computer, LPCWSTR user) {
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(serverName, kSessionFlags, computer, user);
  if (!session) {
    record->SessionError = kSessionNotOpened;
    return nullptr;
  }
  BYTE request[sizeof(MANAGE_REQUEST)] = {};
  const DWORD ping = LMUI_CMD_PING;
  std::memcpy(request, &ping, sizeof ping);
  BYTE reply[kProbeReplyBytes] = {};
  DWORD got = 0;
  DWORD answer = 0;
  if (RtouSendMessage(session, request, sizeof request, reply, sizeof reply, &got)) {
    std::memcpy(&answer, reply, sizeof answer);
    if (answer) return session;
    record->SessionError = kSessionProbeAnsweredZero;
  } else {
    record->SessionError = kSessionProbeFailed;
  }
  RtouCloseSession(session);
  return nullptr;
}

}  // namespace

HANDLE OpenStatusMonitorSession(LM_PORT_RECORD* record, LPCWSTR computerName, LPCWSTR userName) {
  WCHAR serverName[OU_SERVER_NAME_CHARS] = {};
  if (!MakeServerName(record, serverName)) {
    record->SessionError = kSessionNotOpened;
    return nullptr;
  }
  ManagerSession manager{RtouOpenSessionByAddrW(kManageServerName, kSessionFlags, computerName, userName)};
  if (!manager.session) {
    record->SessionError = kSessionNoManager;
    return nullptr;
  }
  if (!Launch(record, manager.session, serverName)) return nullptr;
  for (int i = 0; i < kProbeTries; ++i) {
    if (POU_SESSION_INFO session = Probe(record, serverName, computerName, userName)) return session;
    Sleep(kProbeIntervalMs);
  }
  return nullptr;
}

bool OpenJobSession(LM_PORT_RECORD* record, LPCWSTR machineName) {
  HANDLE session = nullptr;
  for (int attempt = 1; attempt <= 2; ++attempt) {
    session = OpenStatusMonitorSession(record, machineName, nullptr);
    if (!session && machineName && machineName[0]) session = OpenStatusMonitorSession(record, nullptr, nullptr);
    if (!session) {
      Sleep(kProbeIntervalMs);
      session = OpenStatusMonitorSession(record, nullptr, nullptr);
    }
    // A manager that answered, or a restart tool that failed on its own, is not helped by a restart.
    if (session || record->SessionError > 2000) break;
    if (attempt == 1 && !StartRestartTool(record)) break;
  }
  record->MonitorSession = session;
  if (session) return true;
  record->UserCancelled = 1;
  record->ErrorMessageId = record->SessionError > 9999 ? kMsgRestartToolFailed : kMsgNoStatusMonitor;
  return false;
}

void CloseMonitorSession(HANDLE session) {
  if (!session) return;
  LMUI_COMMAND command{};
  command.code = LMUI_CMD_CLOSE;
  LMUI_RESULT answer{};
  DWORD got = 0;
  RtouSendMessage(AsSession(session), &command, sizeof command, &answer, sizeof answer, &got);
  RtouCloseSession(AsSession(session));
}
