// What the driver's pages call on their sheet: apply it, and report a change of their controls.
#pragma once
#include <windows.h>
#include <htui.h>

#include <optional>

#include "driver/ui/ui_context.h"

// Asks the library to set the sheet's result to OK through page 0's registration; TRUE when it did.
BOOL ApplySheetResult(UI_CONTEXT* context);
// TRUE when the sheet's first page is one of the driver's dialog pages.
BOOL IsOwnPageSheet(const UI_CONTEXT* context);
// What every driver page answers to the sheet's apply (the sheet applied through page 0's registration;
// the page itself never refuses), reset (whether the sheet is the driver's own) and help (handled);
// nullopt for the other notifications, which each page answers itself.
std::optional<INT_PTR> AnswerSheetNotification(HWND page, UI_CONTEXT* context, UINT code);
// Tell the sheet (the page's parent) that the page changed, or is unchanged again; both return 1.
LRESULT MarkPageChanged(HWND page);
LRESULT MarkPageUnchanged(HWND page);

// Before Windows 2000: 1 and nothing sent. Level 0 tells the window's parent that the sheet changed,
// level 1 its grandparent, both answering 1; any other level 0.
LRESULT NotifySheetChanged(HWND window, int level);

// Adds the context-help extended style: when flags bit 0 is set, or always.
void AddContextHelpStyle(HWND window, UINT flags);
void AddContextHelpStyle(HWND window);

// The window the sheet-size functions act on: 1 the window's parent, 2 its first later sibling whose
// class name begins with "SysTabControl", 3 the window itself; NULL for any other choice.
HWND FindSheetWindow(HWND window, int which);
// 0 during WM_INITDIALOG and when there is no such window; otherwise 1 with the window's size.
int GetSheetWindowSize(HWND window, SIZE* size, int which, UINT message);
// 0 during WM_INITDIALOG and when there is no such window; otherwise resizes it where it is and answers 1.
int SetSheetWindowSize(HWND window, const SIZE* size, int which, UINT message);
int SetSheetWindowSize(HWND window, const SIZE* size, int which);

// The page's dialog user data (DWLP_USER); Set answers the value before.
LONG_PTR SetPageUserData(HWND page, LONG_PTR value);
LONG_PTR GetPageUserData(HWND page);

// The halftone library's dialogs on the context's printer; what the dialog answered, -1 when the library
// or its function is missing.
LONG ShowColorAdjustment(const UI_CONTEXT* context, COLORADJUSTMENT* adjustment, BOOL updatePermission,
                         BOOL monochromeOnly);
LONG ShowDeviceColorAdjustment(const UI_CONTEXT* context, const DEVHTADJDATA* record, BOOL changeAllowed,
                               BOOL monochrome);

// Rebuilds the public part of the context's DEVMODE; 1.
int RefreshPublicDevMode(UI_CONTEXT* context);
