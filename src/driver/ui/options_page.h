// The options page's pieces: its control ids, the rules that tie its controls to each other and to the
// chosen tape, and the moves of its values between the DEVMODE and the controls.
#pragma once
#include <windows.h>

#include "driver/common/private_devmode.h"
#include "driver/ui/ui_context.h"

inline constexpr int kCutIconId = 1094;
inline constexpr int kTapeCutList = 232;
inline constexpr int kHalfCutList = 234;
inline constexpr int kHalfCutContinuousList = 1132;
inline constexpr int kOptionsPriorityCheck = 1130;
inline constexpr int kDetectHalfCutErrorCheck = 1156;
inline constexpr int kCatchPrintCheck = 1133;
inline constexpr int kCatchPrintNotice = 1134;
inline constexpr int kConfirmTapeWidthCheck = 235;
inline constexpr int kConfirmSettingsCheck = 1111;
inline constexpr int kShowPreviewCheck = 236;
inline constexpr int kUsageLogCheck = 1127;
inline constexpr int kShiftWidthSlider = 1118;
inline constexpr int kShiftLengthSlider = 1123;
inline constexpr int kOptionDefaultsButton = 195;
inline constexpr int kShiftMin = -5;
inline constexpr int kShiftMax = 5;

// What the cut controls show: the tape-cut row a, the half-cut row b, the continuous row c. A list
// without a selection stands for the DEVMODE's own index.
struct CUT_CHOICE {
  int tapeCut;
  int halfCut;
  int continuous;
  bool catchPrint;
};
CUT_CHOICE ReadCutChoice(HWND page, const PRIVATE_DEVMODE& dm);
// The value of the tape-cut row (0 each label, 1 each job, 2 none); the DEVMODE's cutValue for no row.
int CutValueOf(int tapeCutRow, const PRIVATE_DEVMODE& dm);
// The selected row of a list, or `fallback` when the list has none.
int SelectedRow(HWND page, int listId, int fallback);
bool IsDieCutTape(const PRIVATE_DEVMODE& dm);

// The rules, each on the controls as they are now. R1 answers whether it forced the half cut.
bool ApplyHalfCutRule(HWND page, const UI_CONTEXT* context);
void ApplyContinuousRule(HWND page, const UI_CONTEXT* context);
void ApplyTapeCutRule(HWND page, const UI_CONTEXT* context);
void ApplyPositionRule(HWND page, const UI_CONTEXT* context);
// "No cut" chosen: no half cut either, and the half-cut list locked.
void ForceNoHalfCut(HWND page);
// 1 when one label at a time can really be printed with the chosen cuts.
INT32 CatchPrintActive(const CUT_CHOICE& choice);
void ShowCatchPrintNotice(HWND page, const UI_CONTEXT* context);
void ShowCutIcon(HWND page, const UI_CONTEXT* context);

// The page's lists filled by table row; the trackbars' range.
void FillOptionLists(HWND page);
// Every control from the DEVMODE.
void FillOptionsPage(DEVMODE_BUFFER* devMode, HWND page, const UI_CONTEXT* context);
// The controls back into the DEVMODE, and its public part rebuilt.
void StoreOptionsPage(HWND page, UI_CONTEXT* context);
// Whether the controls show the model's defaults for the DEVMODE's tape.
bool ShowsOptionDefaults(HWND page, const PRIVATE_DEVMODE& dm);
// The option defaults in the DEVMODE (install time kept, usage information on), then shown.
void RestoreOptionDefaults(HWND page, UI_CONTEXT* context);
// The user's stored tape-width choice replaces the DEVMODE's when it is set and differs; the
// confirmation is then switched off.
void ReadPerUserValue(UI_CONTEXT* context);
