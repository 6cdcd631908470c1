// One-line helpers that address a dialog's control by its id, and small value helpers of the pages.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "driver/ui/ui_context.h"

// The paper page's tape list and the spin control of its length.
inline constexpr int kTapeComboId = 182;
inline constexpr int kLengthSpinId = 193;

LRESULT SetItemIcon(HWND dialog, int id, HICON icon);
BOOL EnableItem(HWND dialog, int id, BOOL enable);
LRESULT GetItemCheck(HWND dialog, int id);
LRESULT SetItemCheck(HWND dialog, int id, WPARAM state);
// Whether a button is checked (BST_CHECKED); checks or unchecks it.
bool IsItemChecked(HWND dialog, int id);
void CheckItem(HWND dialog, int id, bool on);
// A message to the dialog's control `id`.
LRESULT SendItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
int GetItemText(HWND dialog, int id, LPWSTR text, int capacity);
BOOL SetItemText(HWND dialog, int id, LPCWSTR text);
LRESULT LimitItemText(HWND dialog, int id, int limit);

LRESULT GetComboCount(HWND dialog, int id);
LRESULT GetComboSelection(HWND dialog, int id);
LRESULT GetComboItemData(HWND dialog, int id, int index);
LRESULT InsertComboString(HWND dialog, int id, int index, LPCWSTR text);
LRESULT ResetCombo(HWND dialog, int id);
LRESULT SetComboSelection(HWND dialog, int id, int index);
LRESULT SetComboItemData(HWND dialog, int id, int index, LPARAM data);
LRESULT GetTapeComboDropRect(HWND dialog, RECT* rect);
LRESULT GetTapeComboItemHeight(HWND dialog, int index);
LRESULT GetTapeComboText(HWND dialog, int index, LPWSTR text);

// The length spin's position: the low word of its answer.
WORD GetSpinPosition(HWND dialog);
LRESULT SetSpinBase10(HWND dialog, int id);
LRESULT SetSpinBuddy(HWND dialog, int id, HWND buddy);
SHORT SetSpinPosition(HWND dialog, int id, int position);
LRESULT SetSpinRange(HWND dialog, int id, int lower, int upper);

LRESULT GetSliderPosition(HWND dialog, int id);
LRESULT SetSliderPosition(HWND dialog, int id, LPARAM position);
LRESULT SetSliderMax(HWND dialog, int id, LPARAM maximum);
LRESULT SetSliderMin(HWND dialog, int id, LPARAM minimum);

LRESULT FocusItem(HWND dialog, HWND control);
BOOL HideItem(HWND dialog, int id);
void* ZeroBlock2048(void* block);
// Case-sensitive, by code unit: negative, 0 or positive.
int CompareWide(LPCWSTR a, LPCWSTR b);
// The sheet's help file, kept in its context.
LPWSTR GetHelpFilePath(UI_CONTEXT* context);
DWORD GetPrinterAttributes(const PRINTER_INFO_4W* info);
WORD LowWord(WORD value);
WORD HighWord(DWORD value);
void* SamePointer(void* pointer);
HCURSOR SetStandardCursor(LPCWSTR cursorId);

// For step above 0 the smallest multiple of step above value, for step below 0 the largest multiple of
// step below it (both strictly). False, with next unchanged, for step 0 or a result beyond 32 bits.
bool NextStepValue(INT32 step, INT32 value, INT32* next);
