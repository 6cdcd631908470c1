// The help viewer's entry point (hhctrl.ocx).
#pragma once
#include "windows.h"
#include "wingdi.h"

#define HH_DISPLAY_TOPIC 0x0000
#define HH_DISPLAY_TOC 0x0001
#define HH_DISPLAY_TEXT_POPUP 0x000E
#define HH_HELP_CONTEXT 0x000F
#define HH_TP_HELP_CONTEXTMENU 0x0010
#define HH_TP_HELP_WM_HELP 0x0011
#define HH_CLOSE_ALL 0x0012

// HH_DISPLAY_TEXT_POPUP's record: the text is string idString of hinst (or of the help file's topic named
// by pszFile when hinst is NULL), or pszText; pt -1, -1 places it under the mouse; colours -1 are the
// defaults.
typedef struct tagHH_POPUP {
  int cbStruct;
  HINSTANCE hinst;
  UINT idString;
  LPCWSTR pszText;
  POINT pt;
  COLORREF clrForeground;
  COLORREF clrBackground;
  RECT rcMargins;
  LPCWSTR pszFont;
} HH_POPUP;
static_assert(sizeof(HH_POPUP) == 72 && offsetof(HH_POPUP, idString) == 16 && offsetof(HH_POPUP, pt) == 32);
static_assert(offsetof(HH_POPUP, clrBackground) == 44 && offsetof(HH_POPUP, rcMargins) == 48 &&
              offsetof(HH_POPUP, pszFont) == 64);

// The help window, or NULL (no window is made for some commands).
WINBASEAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData);
