#include <string>

#include <windows.h>
#include <winuser.h>
#include <wtsapi32.h>

#include "driver/common/os_version.h"
#include "driver/common/session_message.h"
#include "driver/common/string_helpers.h"

namespace {

constexpr DWORD kNoWait = 0xFFFFFFFF;

DWORD Bytes(LPCWSTR s) { return static_cast<DWORD>(WideLength(s) + 1) * sizeof(WCHAR); }

int SendToSession(DWORD session, LPCWSTR text, LPCWSTR caption, DWORD style, DWORD timeout) {
  DWORD response = 0;
  if (!WTSSendMessageW(WTS_CURRENT_SERVER_HANDLE, session, const_cast<LPWSTR>(caption), Bytes(caption),
                       const_cast<LPWSTR>(text), Bytes(text), style, timeout == kNoWait ? 0 : timeout, &response,
                       timeout != kNoWait))
    return 0;
  return static_cast<int>(response);
}

std::u16string Widen(LPCSTR s) {
  if (!s) return {};
  int n = MultiByteToWideChar(CP_ACP, 0, s, -1, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, s, -1, out.data(), n);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

}  // namespace

int ShowMessageInSessionsW(LPCWSTR text, LPCWSTR caption, DWORD style, DWORD timeoutSeconds) {
  text = text ? text : u"";
  caption = caption ? caption : u"";
  // Systems before XP have no terminal-services messages.
  if (GetOsVersionCode() <= kOs2000) return MessageBoxW(nullptr, text, caption, style);
  PWTS_SESSION_INFOW sessions = nullptr;
  DWORD count = 0;
  int answer = 0;
  bool sent = false;
  if (WTSEnumerateSessionsW(WTS_CURRENT_SERVER_HANDLE, 0, 1, &sessions, &count)) {
    for (DWORD i = 0; i < count; ++i) {
      if (sessions[i].State != WTSActive) continue;
      answer = SendToSession(sessions[i].SessionId, text, caption, style, timeoutSeconds);
      sent = true;
    }
    WTSFreeMemory(sessions);
  }
  if (!sent) answer = SendToSession(WTS_CURRENT_SESSION, text, caption, style, timeoutSeconds);
  return answer;
}

int ShowMessageInSessionsA(LPCSTR text, LPCSTR caption, DWORD style, DWORD timeoutSeconds) {
  std::u16string wideText = Widen(text), wideCaption = Widen(caption);
  return ShowMessageInSessionsW(wideText.c_str(), wideCaption.c_str(), style, timeoutSeconds);
}
