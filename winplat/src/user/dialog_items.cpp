// A dialog's items by id: text, numbers, check states and messages.
#include <cwchar>
#include <string>

#include "base/api_edge.h"
#include "user/api_edge.h"
#include "user/user_state.h"

namespace winplat::user {
namespace {

// The item, or NULL with the last error set by GetDlgItem.
HWND item(HWND dlg, int id) { return GetDlgItem(dlg, id); }

// value carries the raw bits: 0xFFFFFFFF gives "-1" when signed and "4294967295" when not.
std::u16string number_text(UINT value, bool is_signed) {
  bool negative = is_signed && static_cast<int>(value) < 0;
  // Negated in 64 bits because the lowest int has no positive counterpart in 32: 0x80000000
  // becomes 2147483648.
  unsigned long long v = negative ? 0ull - static_cast<long long>(static_cast<int>(value)) : value;
  std::u16string s;
  // The body runs once even for 0, which gives "0" rather than an empty text.
  do {
    s.insert(s.begin(), static_cast<char16_t>(u'0' + v % 10));
    v /= 10;
  } while (v);
  if (negative) s.insert(s.begin(), u'-');
  return s;
}

// Leading and trailing blanks are skipped; anything else that is not a digit fails the read, as does a
// value out of range.
std::optional<UINT> parse_number(std::u16string_view text, bool is_signed) {
  size_t a = text.find_first_not_of(u' '), b = text.find_last_not_of(u' ');
  // Only spaces count as blanks, so a text that is empty or all spaces stops here and a tab fails
  // at the digit check.
  if (a == std::u16string_view::npos) return std::nullopt;
  text = text.substr(a, b - a + 1);
  bool negative = false;
  // An unsigned read takes no sign, so "-5" then fails at the digit check.
  if (is_signed && (text[0] == u'-' || text[0] == u'+')) {
    negative = text[0] == u'-';
    text.remove_prefix(1);
  }
  // A sign with no digits after it.
  if (text.empty()) return std::nullopt;
  unsigned long long v = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    v = v * 10 + static_cast<unsigned>(c - u'0');
    // Checked at each digit, so v is at most 0xFFFFFFFF before the next multiplication and cannot
    // overflow 64 bits however long the text is.
    if (v > 0xFFFFFFFFull) return std::nullopt;
  }
  if (is_signed) {
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull) return std::nullopt;
    // A negative number goes back as its two's complement bits: "-5" is 0xFFFFFFFB.
    return static_cast<UINT>(negative ? -static_cast<long long>(v) : static_cast<long long>(v));
  }
  return static_cast<UINT>(v);
}

}  // namespace
}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI LRESULT WINAPI SendDlgItemMessageW(HWND hDlg, int nIDDlgItem, UINT Msg, WPARAM wParam, LPARAM lParam) {
  return winplat::edge::call("SendDlgItemMessageW", 0, [&]() -> LRESULT {
    HWND h = u::item(hDlg, nIDDlgItem);
    return h ? SendMessageW(h, Msg, wParam, lParam) : 0;
  });
}

WINBASEAPI BOOL WINAPI SetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPCWSTR lpString) {
  return winplat::edge::call("SetDlgItemTextW", FALSE, [&]() -> BOOL {
    HWND h = u::item(hDlg, nIDDlgItem);
    return h ? SetWindowTextW(h, lpString) : FALSE;
  });
}

WINBASEAPI UINT WINAPI GetDlgItemTextW(HWND hDlg, int nIDDlgItem, LPWSTR lpString, int cchMax) {
  return winplat::edge::call("GetDlgItemTextW", 0, [&]() -> UINT {
    // Emptied first so that a missing item leaves an empty string.
    if (lpString && cchMax > 0) lpString[0] = 0;
    HWND h = u::item(hDlg, nIDDlgItem);
    if (!h) return 0;
    int n = GetWindowTextW(h, lpString, cchMax);
    return n > 0 ? static_cast<UINT>(n) : 0;
  });
}

WINBASEAPI BOOL WINAPI SetDlgItemInt(HWND hDlg, int nIDDlgItem, UINT uValue, BOOL bSigned) {
  return winplat::edge::call("SetDlgItemInt", FALSE, [&]() -> BOOL {
    std::u16string text = u::number_text(uValue, bSigned != FALSE);
    return SetDlgItemTextW(hDlg, nIDDlgItem, reinterpret_cast<LPCWSTR>(text.c_str()));
  });
}

WINBASEAPI UINT WINAPI GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL* lpTranslated, BOOL bSigned) {
  return winplat::edge::call("GetDlgItemInt", 0, [&]() -> UINT {
    // Set to TRUE only after a successful read, which is how a caller tells a real 0 from a
    // failure.
    if (lpTranslated) *lpTranslated = FALSE;
    HWND h = u::item(hDlg, nIDDlgItem);
    if (!h) return 0;
    std::u16string text(static_cast<size_t>(std::max(0, GetWindowTextLengthW(h))) + 1, u'\0');
    // Cut to the number of characters copied, since a NUL left at the end would fail
    // parse_number's digit check.
    text.resize(static_cast<size_t>(
        std::max(0, GetWindowTextW(h, reinterpret_cast<LPWSTR>(text.data()), static_cast<int>(text.size())))));
    auto v = u::parse_number(text, bSigned != FALSE);
    if (!v) return 0;
    if (lpTranslated) *lpTranslated = TRUE;
    return *v;
  });
}

WINBASEAPI BOOL WINAPI CheckDlgButton(HWND hDlg, int nIDButton, UINT uCheck) {
  return winplat::edge::call("CheckDlgButton", FALSE, [&]() -> BOOL {
    HWND h = u::item(hDlg, nIDButton);
    if (!h) return FALSE;
    SendMessageW(h, BM_SETCHECK, uCheck, 0);
    return TRUE;
  });
}

WINBASEAPI UINT WINAPI IsDlgButtonChecked(HWND hDlg, int nIDButton) {
  return winplat::edge::call("IsDlgButtonChecked", 0, [&]() -> UINT {
    HWND h = u::item(hDlg, nIDButton);
    return h ? static_cast<UINT>(SendMessageW(h, BM_GETCHECK, 0, 0)) : 0;
  });
}

WINBASEAPI BOOL WINAPI CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton, int nIDCheckButton) {
  return winplat::edge::call("CheckRadioButton", FALSE, [&]() -> BOOL {
    // Checked here because the loop passes over ids that have no item, and so would report nothing
    // for a bad dialog.
    if (!IsWindow(hDlg)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    // Both ends are included, and a check id outside the range clears every button found.
    for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
      if (HWND h = GetDlgItem(hDlg, id)) SendMessageW(h, BM_SETCHECK, id == nIDCheckButton ? BST_CHECKED : 0, 0);
    return TRUE;
  });
}
