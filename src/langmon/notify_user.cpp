// A message for a job without a status monitor, shown from inside the spooler: in every active user's
// session (the last answer counts), else in the current one; a plain message box on the oldest systems.
#include <windows.h>
#include <wtsapi32.h>

#include "langmon/lmui_commands.h"
#include "langmon/os_classify.h"

namespace {

constexpr DWORD kSetForeground = 0x10000;
constexpr int kOsPlainBox = 103;

DWORD Bytes(LPCWSTR text) { return static_cast<DWORD>((lstrlenW(text) + 1) * sizeof(WCHAR)); }

// One session's answer; a message nobody answered in time leaves the answer as it was.
void SendToSession(DWORD session, LPCWSTR text, LPCWSTR caption, DWORD style, DWORD* answer) {
  DWORD response = 0;
  if (!WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, const_cast<LPWSTR>(caption), Bytes(caption),
                       const_cast<LPWSTR>(text), Bytes(text), style, kNotifyTimeoutSeconds, &response, TRUE))
    return;
  if (response != IDTIMEOUT) *answer = response;
}

}  // namespace

DWORD NotifyUser(LPCWSTR text, LPCWSTR caption, DWORD style) {
  if (!text) text = u"";
  if (!caption) caption = u"";
  style |= kSetForeground;
  if (ClassifyOsVersion() == kOsPlainBox) return static_cast<DWORD>(MessageBoxW(nullptr, text, caption, style));
  DWORD answer = 0;
  bool anyActive = false;
  PWTS_SESSION_INFOW sessions = nullptr;
  DWORD count = 0;
  if (WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) {
    for (DWORD i = 0; i < count; ++i) {
      if (sessions[i].State != WTSActive) continue;
      anyActive = true;
      SendToSession(sessions[i].SessionId, text, caption, style, &answer);
    }
    WTSFreeMemory(sessions);
  }
  if (!anyActive) SendToSession(WTS_CURRENT_SESSION, text, caption, style, &answer);
  return answer;
}
