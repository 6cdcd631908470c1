// The paper page's parts: its control ids, filling the controls from the DEVMODE, the length and
// auto-cut logic with the write-back when the page is left, and the two queries to the printer.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "driver/ui/ui_context.h"

namespace paper {

inline constexpr int kTapeGroup = 185;
inline constexpr int kLengthLabel = 198;
inline constexpr int kLengthEdit = 199;
inline constexpr int kLengthSpin = 200;
inline constexpr int kLengthUnit = 256;
inline constexpr int kAutoCut = 1098;
inline constexpr int kAutoCutNote = 1099;
inline constexpr int kTapeList = 182;
inline constexpr int kTapeQuery = 183;
inline constexpr int kRemainingQuery = 1135;
inline constexpr int kPortrait = 187;
inline constexpr int kLandscape = 188;
inline constexpr int kMirrorList = 190;
inline constexpr int kPriority = 1130;
inline constexpr int kWinder = 1160;
inline constexpr int kCopiesEdit = 192;
inline constexpr int kCopiesSpin = 193;
inline constexpr int kAbout = 194;
inline constexpr int kDefaults = 195;
inline constexpr int kTapeIcon = 1091;
inline constexpr int kOrientationIcon = 1092;
inline constexpr int kPrintIcon = 1093;

inline constexpr int kTapeIconId = 161;
inline constexpr int kPortraitIconId = 162;
inline constexpr int kLandscapeIconId = 163;
inline constexpr int kPrintIconId = 164;   // +1 with copies
inline constexpr int kMirrorIconId = 166;  // +1 with copies

// Length limits of the edit in whole mm.
inline constexpr int kMinLengthMm = 10;
inline constexpr int kMaxLengthMm = 3000;
inline constexpr int kCopiesLow = 1;
inline constexpr int kCopiesHigh = 999;

// The row selected in the tape list, -1 when none.
int SelectedRow(HWND page);
// The number in an edit as the C library reads it: leading blanks, a sign, digits; 0 without digits.
int EditValue(HWND page, int id);
// The copies edit read as a signed 16-bit number.
int CopiesValue(HWND page);

// Length availability and auto-cut availability from the selected row and the check box.
void UpdateLengthAvailability(HWND page, const UI_CONTEXT* context);
// Returns true when it unchecked the auto-cut box.
bool UpdateAutoCutAvailability(HWND page);
// The length edit (and the up-down) show `tenthMm` rounded to whole mm; with `own` the page's own
// write, which neither marks the sheet changed nor counts as the user's edit.
void ShowLength(HWND page, UI_CONTEXT* context, int tenthMm, bool own);

// Commands and notifications of the length, the tape list and the auto-cut box.
void OnLengthChanged(HWND page, UI_CONTEXT* context);
void OnLengthKillFocus(HWND page, UI_CONTEXT* context);
void OnLengthSpin(HWND page, NMUPDOWN* step);
void OnTapeChanged(HWND page, UI_CONTEXT* context);
void OnAutoCutClicked(HWND page, UI_CONTEXT* context);
// Validates and writes the controls back; false (the page stays) after showing why.
bool WritePaperPage(HWND page, UI_CONTEXT* context);
// "標準に戻す": the defaults into the DEVMODE and onto the page, unless the page shows them already.
void RestorePaperDefaults(HWND page, UI_CONTEXT* context);

// The printer's loaded tape, and (model A) what is left of a long-tape cartridge.
void QueryLoadedTape(HWND page, UI_CONTEXT* context);
void QueryRemainingTape(HWND page, UI_CONTEXT* context);

// A message box over the page with the printer's name as its caption.
int PaperMessage(HWND page, const UI_CONTEXT* context, LPCWSTR text, UINT icon);
// The library's string `id`, empty when missing.
void LoadPageString(UINT id, WCHAR* out, int chars);

}  // namespace paper

// Sets every control of the page from the DEVMODE.
void FillPaperPage(DEVMODE_BUFFER* devMode, HWND page);
void ShowOrientationIcon(HWND page);
void ShowPrintSettingsIcon(HWND page);
