// MessageBoxW and its relatives: headless boxes for the caller's session.
#include <winuser.h>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "ui_agent/message_box.h"
#include "user/message_box_dialog.h"

namespace {

using winplat::ui_agent::BoxRequest;

int show_message_box(HWND owner, std::u16string_view text, const std::u16string* caption, UINT type,
                     std::optional<DWORD> timeout_ms) {
  if (winplat::ui_agent::box_buttons(type).empty()) {
    ::SetLastError(ERROR_INVALID_MSGBOX_STYLE);
    return 0;
  }
  BoxRequest r;
  r.session = winplat::machine::identity().session;
  r.caption = caption ? *caption : u"Error";
  r.text = std::u16string(text);
  r.style = type;
  r.timeout_ms = timeout_ms;
  return winplat::user::run_message_box(owner, r);
}

int show_wide(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type, std::optional<DWORD> timeout_ms) {
  std::u16string cap = caption ? std::u16string(winplat::wview(caption)) : std::u16string();
  return show_message_box(owner, winplat::wview(text), caption ? &cap : nullptr, type, timeout_ms);
}

int show_ansi(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::u16string t = text ? winplat::codepage::to_wide(text) : std::u16string();
  std::u16string cap = caption ? winplat::codepage::to_wide(caption) : std::u16string();
  return show_message_box(owner, t, caption ? &cap : nullptr, type, std::nullopt);
}

}  // namespace

// A real dialog owned by hWnd (disabled while the box is open).
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType) {
  return winplat::edge::call("MessageBoxW", 0, [&]() -> int {
  return show_wide(hWnd, lpText, lpCaption, uType, std::nullopt);
  });
}

int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD) {
  return winplat::edge::call("MessageBoxExW", 0, [&]() -> int {
  return show_wide(hWnd, lpText, lpCaption, uType, std::nullopt);
  });
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  return winplat::edge::call("MessageBoxA", 0, [&]() -> int {
  return show_ansi(hWnd, lpText, lpCaption, uType);
  });
}

int WINAPI MessageBoxExA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType, WORD) {
  return winplat::edge::call("MessageBoxExA", 0, [&]() -> int {
  return show_ansi(hWnd, lpText, lpCaption, uType);
  });
}

int WINAPI MessageBoxTimeoutW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD, DWORD dwMilliseconds) {
  return winplat::edge::call("MessageBoxTimeoutW", 0, [&]() -> int {
  bool limited = dwMilliseconds != 0 && dwMilliseconds != 0xFFFFFFFFu;
  return show_wide(hWnd, lpText, lpCaption, uType, limited ? std::optional<DWORD>(dwMilliseconds) : std::nullopt);
  });
}
