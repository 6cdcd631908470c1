/*
 * Turns a dialog handle and a control id into the matching Win32 call, so that page code need not
 * pack WPARAM and LPARAM itself. Messages are sent, not posted: a control has acted by the time
 * its helper returns, and failure codes such as CB_ERR reach the caller as ordinary answers. No
 * state is kept between calls. The tape list and length spin helpers have their ids built in,
 * while the string comparison and the step arithmetic need no window.
 */
#include "driver/ui/dialog_items.h"

#include <commctrl.h>

#include <cstdint>
#include <cstring>

LRESULT SetItemIcon(HWND dialog, int id, HICON icon) {
  return SendDlgItemMessageW(dialog, id, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}
// The answer is the state before the call, not success: nonzero when the control was disabled.
BOOL EnableItem(HWND dialog, int id, BOOL enable) { return EnableWindow(GetDlgItem(dialog, id), enable); }
LRESULT GetItemCheck(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0); }
LRESULT SetItemCheck(HWND dialog, int id, WPARAM state) { return SendDlgItemMessageW(dialog, id, BM_SETCHECK, state, 0); }
// A button in the third state (BST_INDETERMINATE) counts as not checked.
bool IsItemChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void CheckItem(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendDlgItemMessageW(dialog, id, message, wParam, lParam);
}
int GetItemText(HWND dialog, int id, LPWSTR text, int capacity) {
  return GetWindowTextW(GetDlgItem(dialog, id), text, capacity);
}
BOOL SetItemText(HWND dialog, int id, LPCWSTR text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }
// Limits what the user can type or paste; text set through SetItemText may still be longer.
LRESULT LimitItemText(HWND dialog, int id, int limit) {
  return SendDlgItemMessageW(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

LRESULT GetComboCount(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0); }
LRESULT GetComboSelection(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0); }
LRESULT GetComboItemData(HWND dialog, int id, int index) {
  return SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}
// Index -1 appends. CB_INSERTSTRING does not sort, even in a list with CBS_SORT, so the given
// position holds.
LRESULT InsertComboString(HWND dialog, int id, int index, LPCWSTR text) {
  return SendDlgItemMessageW(dialog, id, CB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}
LRESULT ResetCombo(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0); }
// Index -1 clears the selection and answers CB_ERR although it worked. No CBN_SELCHANGE follows a
// selection made by program.
LRESULT SetComboSelection(HWND dialog, int id, int index) {
  return SendDlgItemMessageW(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}
LRESULT SetComboItemData(HWND dialog, int id, int index, LPARAM data) {
  return SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
}
LRESULT GetTapeComboDropRect(HWND dialog, RECT* rect) {
  return SendDlgItemMessageW(dialog, kTapeComboId, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(rect));
}
LRESULT GetTapeComboItemHeight(HWND dialog, int index) {
  return SendDlgItemMessageW(dialog, kTapeComboId, CB_GETITEMHEIGHT, static_cast<WPARAM>(index), 0);
}
// The message carries no capacity, so the buffer must already have room for the entry and its
// terminator.
LRESULT GetTapeComboText(HWND dialog, int index, LPWSTR text) {
  return SendDlgItemMessageW(dialog, kTapeComboId, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

WORD GetSpinPosition(HWND dialog) { return LOWORD(SendDlgItemMessageW(dialog, kLengthSpinId, UDM_GETPOS, 0, 0)); }
LRESULT SetSpinBase10(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, UDM_SETBASE, 10, 0); }
LRESULT SetSpinBuddy(HWND dialog, int id, HWND buddy) {
  return SendDlgItemMessageW(dialog, id, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy), 0);
}
SHORT SetSpinPosition(HWND dialog, int id, int position) {
  return static_cast<SHORT>(SendDlgItemMessageW(dialog, id, UDM_SETPOS, 0, static_cast<LPARAM>(position)));
}
// UDM_SETRANGE takes the upper end in the low word and the lower end in the high word, hence the
// swapped arguments; each end keeps only 16 bits.
LRESULT SetSpinRange(HWND dialog, int id, int lower, int upper) {
  return SendDlgItemMessageW(dialog, id, UDM_SETRANGE, 0, MAKELPARAM(upper, lower));
}

LRESULT GetSliderPosition(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0); }
LRESULT SetSliderPosition(HWND dialog, int id, LPARAM position) {
  return SendDlgItemMessageW(dialog, id, TBM_SETPOS, TRUE, position);
}
LRESULT SetSliderMax(HWND dialog, int id, LPARAM maximum) {
  return SendDlgItemMessageW(dialog, id, TBM_SETRANGEMAX, TRUE, maximum);
}
LRESULT SetSliderMin(HWND dialog, int id, LPARAM minimum) {
  return SendDlgItemMessageW(dialog, id, TBM_SETRANGEMIN, TRUE, minimum);
}

// WM_NEXTDLGCTL, unlike a bare SetFocus, also moves the default button's border; TRUE says that
// WPARAM is a window handle.
LRESULT FocusItem(HWND dialog, HWND control) {
  return SendMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}
BOOL HideItem(HWND dialog, int id) { return ShowWindow(GetDlgItem(dialog, id), SW_HIDE); }
void* ZeroBlock2048(void* block) { return std::memset(block, 0, 2048); }
// Stops at the first difference or at the end of a. "ab" against "abc" gives 0 - 'c' = -99.
// Neither pointer may be NULL.
int CompareWide(LPCWSTR a, LPCWSTR b) {
  for (; *a && *a == *b; ++a, ++b) {
  }
  return static_cast<int>(*a) - static_cast<int>(*b);
}
LPWSTR GetHelpFilePath(UI_CONTEXT* context) { return context->helpFile; }
DWORD GetPrinterAttributes(const PRINTER_INFO_4W* info) { return info->Attributes; }
WORD LowWord(WORD value) { return value; }
WORD HighWord(DWORD value) { return HIWORD(value); }
void* SamePointer(void* pointer) { return pointer; }
HCURSOR SetStandardCursor(LPCWSTR cursorId) { return SetCursor(LoadCursorW(nullptr, cursorId)); }

bool NextStepValue(INT32 step, INT32 value, INT32* next) {
  if (step == 0) return false;
  // 64 bits wide, because negating the smallest INT32 would overflow in 32.
  const int64_t s = step < 0 ? -int64_t{step} : step, v = value;
  // Multiples of step and of -step are the same numbers: the next one up, or the next one down.
  int64_t below = (v >= 0 ? v / s : -((-v + s - 1) / s)) * s;  // the largest multiple <= v
  // Step 5 takes 12 to 10 + 5 = 15, and 15 to 20. Step -5 takes 12 to 10, but 15 is itself a
  // multiple and goes to 10. For -7 and step 5, below is -10 and the result -5.
  int64_t result = step > 0 ? below + s : (below == v ? v - s : below);
  // Step 10 from 2147483645 would give 2147483650, which no INT32 holds.
  if (result < INT32_MIN || result > INT32_MAX) return false;
  *next = static_cast<INT32>(result);
  return true;
}
