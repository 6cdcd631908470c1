// What every page of the driver's sheets shares: reaching the sheet's context from the page, the help
// on F1, the context menu that offers help for a control, the popup help, and locking every control
// when the caller may not change the settings.
#pragma once
#include <windows.h>

#include <optional>

#include "driver/ui/ui_context.h"

// The context of a page whose WM_INITDIALOG kept its PROPSHEETPAGE in DWLP_USER; NULL before that.
UI_CONTEXT* PageContext(HWND page);

// F1 on a page: the help file's contents, with no owner window.
void ShowPageHelp(const UI_CONTEXT* context);
// WM_CONTEXTMENU of a page: `clicked` is the window named by wParam, `screenPoint` the lParam, and
// `helpIds` the page's zero-terminated list of the controls that offer help.
void ShowContextHelpMenu(HWND page, HWND clicked, LPARAM screenPoint, const int* helpIds);
// WM_HELP and WM_CONTEXTMENU of a page answered as above (TRUE); nullopt for any other message.
std::optional<INT_PTR> AnswerPageHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const int* helpIds);
// The popup form of the help: string `stringId` of the help file's popup topic, over control `controlId`.
void ShowPopupHelp(HWND page, int controlId, UINT stringId);

// EnumChildWindows callbacks: disable one control; find the visible control under a screen point.
BOOL CALLBACK DisableChildProc(HWND child, LPARAM unused);
BOOL CALLBACK FindChildAtPointProc(HWND child, LPARAM search);
// Every control of the page disabled (the caller may not change the settings).
void DisableAllControls(HWND page);
