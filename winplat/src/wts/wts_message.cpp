// WTSSendMessageW: a message box on the desktop of a session, answered by that session's scripted user.
#include <winuser.h>
#include <wtsapi32.h>

#include <algorithm>

#include "base/api_edge.h"
#include "base/machine.h"
#include "ui_agent/message_box.h"
#include "wts/session_table.h"

namespace {

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

// A text given with its length in bytes; it ends at the length or at its first terminator.
std::u16string counted_text(const WCHAR* text, DWORD bytes) {
  if (!text) return {};
  size_t chars = bytes / sizeof(WCHAR);
  return std::u16string(text, std::find(text, text + chars, u'\0'));
}

BOOL send(DWORD session_id, LPWSTR title, DWORD title_bytes, LPWSTR message, DWORD message_bytes, DWORD style,
          DWORD timeout_s, DWORD* response, BOOL wait) {
  if (session_id == WTS_CURRENT_SESSION) session_id = winplat::machine::identity().session;
  auto session = winplat::wts::find_session(session_id);
  if (!session || !winplat::wts::has_desktop(*session)) return fail(ERROR_FILE_NOT_FOUND);
  winplat::ui_agent::BoxRequest r;
  r.kind = "wtsmessage";
  r.session = session_id;
  r.caption = counted_text(title, title_bytes);
  r.text = counted_text(message, message_bytes);
  r.style = style;
  if (timeout_s) r.timeout_ms = static_cast<DWORD>(std::min<uint64_t>(uint64_t{timeout_s} * 1000, 0xFFFFFFFEu));
  r.wait = wait != FALSE;
  int answer = winplat::ui_agent::show_box(r).answer;
  *response = wait ? static_cast<DWORD>(answer) : static_cast<DWORD>(IDASYNC);
  return TRUE;
}

}  // namespace

BOOL WINAPI WTSSendMessageW(HANDLE hServer, DWORD SessionId, LPWSTR pTitle, DWORD TitleLength, LPWSTR pMessage,
                            DWORD MessageLength, DWORD Style, DWORD Timeout, DWORD* pResponse, BOOL bWait) {
  return winplat::edge::call("WTSSendMessageW", FALSE, [&]() -> BOOL {
  if (hServer != WTS_CURRENT_SERVER_HANDLE) return fail(ERROR_INVALID_HANDLE);
  if (!pResponse || (!pTitle && TitleLength) || (!pMessage && MessageLength) ||
      winplat::ui_agent::box_buttons(Style).empty())
    return fail(ERROR_INVALID_PARAMETER);
  return send(SessionId, pTitle, TitleLength, pMessage, MessageLength, Style, Timeout, pResponse, bWait);
  });
}
