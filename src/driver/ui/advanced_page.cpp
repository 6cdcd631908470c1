// The advanced page: the printer's half-cut depth on a slider and its auto power-off switch. Until the
// first successful refresh only the refresh button works; a change enables the send button, a
// successful send or refresh disables it again.
#include "driver/ui/advanced_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "driver/common/devmode.h"
#include "driver/common/resource_helpers.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/device_transfer.h"
#include "driver/ui/dialog_items.h"
#include "driver/ui/page_help.h"
#include "driver/ui/page_procedures.h"
#include "driver/ui/sheet_support.h"
#include "driver/ui/test_print.h"
#include "driver/ui/ui_module.h"

#if defined(ORBELL_MODEL_A)

namespace {

constexpr int kDepthGroup = 1137, kDepthSlider = 1138, kDepthText = 1142, kTestPrint = 1143;
constexpr int kPowerOffOff = 1145, kPowerOffOn = 1146;
constexpr int kHintIcon = 1150, kHintText = 1151, kRefresh = 1152, kSend = 1153;
constexpr int kHintIconId = 991;
constexpr int kMinDepth = 1, kMaxDepth = 7;
constexpr UINT kSendCaption = 621, kSendQuestion = 622, kRefreshQuestion = 623;
constexpr int kHelpIds[] = {1137, 1139, 1138, 1140, 1141, 1142, 1143, 1144,
                            1145, 1146, 1152, 1153, 1157, 1158, 1159, 0};
constexpr int kMessageChars = 512;

void EnableValueControls(HWND page, BOOL enable) {
  for (int id = kDepthGroup; id <= kPowerOffOn; ++id) EnableItem(page, id, enable);
}

void ShowDepth(HWND page, INT32 depth) {
  WCHAR text[16] = {};
  FormatStringW(text, 16, u"%d", depth);
  SetItemText(page, kDepthText, text);
}

ADVANCED_SETTINGS ControlValues(HWND page) {
  return {static_cast<INT32>(GetSliderPosition(page, kDepthSlider)),
          IsItemChecked(page, kPowerOffOn) ? 1 : 0};
}

bool Differ(const ADVANCED_SETTINGS& a, const ADVANCED_SETTINGS& b) {
  return a.halfCutDepth != b.halfCutDepth || a.autoPowerOff != b.autoPowerOff;
}

BOOL OnInitDialog(HWND page, LPARAM sheetPage) {
  SetWindowLongPtrW(page, DWLP_USER, sheetPage);
  UI_CONTEXT* context = PageContext(page);
  if (!context) return TRUE;
  context->advancedSettings.halfCutDepth = kMinDepth;
  SetSliderMax(page, kDepthSlider, kMaxDepth);
  SetSliderMin(page, kDepthSlider, kMinDepth);
  context->advancedSettings.autoPowerOff = 0;
  SetAdvancedControls(page, &context->advancedSettings);
  // Shared: the icon stays the module's, so each sheet's page does not leave one behind.
  HANDLE icon =
      LoadImageW(GetUiModuleHandle(), MAKEINTRESOURCEW(kHintIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE | LR_SHARED);
  SetItemIcon(page, kHintIcon, static_cast<HICON>(icon));
  EnableValueControls(page, FALSE);
  EnableItem(page, kSend, FALSE);
  if (!CanEditSheet(context)) DisableAllControls(page);
  return TRUE;
}

BOOL OnHScroll(HWND page, WPARAM wParam, HWND from) {
  if (LOWORD(wParam) > TB_ENDTRACK) return FALSE;
  const UI_CONTEXT* context = PageContext(page);
  if (context && from && GetDlgCtrlID(from) == kDepthSlider) {
    const INT32 depth = static_cast<INT32>(GetSliderPosition(page, kDepthSlider));
    ShowDepth(page, depth);
    if (depth != context->advancedSettings.halfCutDepth) EnableItem(page, kSend, TRUE);
  }
  MarkPageChanged(page);
  return TRUE;
}

void OnPowerOffChoice(HWND page) {
  const UI_CONTEXT* context = PageContext(page);
  if (context && ControlValues(page).autoPowerOff != context->advancedSettings.autoPowerOff) {
    EnableItem(page, kSend, TRUE);
  }
  MarkPageChanged(page);
}

void Refresh(HWND page, UI_CONTEXT* context) {
  if (Differ(ControlValues(page), context->advancedSettings) &&
      !AskConfirmation(page, context->printerName, kRefreshQuestion)) {
    return;
  }
  DEVICE_INFO_REQUEST request{context, context->printerName, 0, 0, 0};
  SetStandardCursor(IDC_WAIT);
  const INT_PTR ended = DialogBoxParamW(GetUiModuleHandle(), MAKEINTRESOURCEW(kDeviceInfoDialog), page,
                                        DeviceInfoDialogProc, reinterpret_cast<LPARAM>(&request));
  SetStandardCursor(IDC_ARROW);
  // A dialog that did not run its worker to the end read nothing.
  if (ended != DEVICE_INFO_DONE && request.result == 0) request.result = static_cast<INT32>(TRANSFER_FAILED);
  if (request.result != 0) {
    ShowTransferError(page, context->printerName, static_cast<DWORD>(request.result), FALSE);
    return;
  }
  context->advancedSettings = {request.halfCutDepth, request.autoPowerOff};
  SetAdvancedControls(page, &context->advancedSettings);
  EnableValueControls(page, TRUE);
  EnableItem(page, kSend, FALSE);
  HideItem(page, kHintIcon);
  HideItem(page, kHintText);
}

void Send(HWND page, UI_CONTEXT* context, bool moveFocus) {
  WCHAR caption[kMessageChars] = {};
  LoadStringText(GetUiModuleHandle(), kSendCaption, caption, kMessageChars);
  if (!AskConfirmation(page, caption, kSendQuestion)) return;
  const ADVANCED_SETTINGS values = ControlValues(page);
  SetStandardCursor(IDC_WAIT);
  const DWORD result = SendAdvancedSettings(context, context->printerName, &values);
  SetStandardCursor(IDC_ARROW);
  if (result != 0) {
    ShowTransferError(page, context->printerName, result, TRUE);
    return;
  }
  context->advancedSettings = values;
  EnableItem(page, kSend, FALSE);
  if (moveFocus) FocusItem(page, GetDlgItem(page, kRefresh));
}

BOOL OnCommand(HWND page, WPARAM wParam) {
  UI_CONTEXT* context = PageContext(page);
  const int id = LOWORD(wParam);
  if (!context) return FALSE;
  switch (id) {
    case kPowerOffOff:
    case kPowerOffOn:
      if (HIWORD(wParam) == BN_CLICKED) OnPowerOffChoice(page);
      return TRUE;
    case kRefresh:
      Refresh(page, context);
      return TRUE;
    case kSend:
      Send(page, context, true);
      return TRUE;
    case kTestPrint:
      RunTestPrint(page, context, static_cast<int>(GetSliderPosition(page, kDepthSlider)));
      return TRUE;
    default:
      return FALSE;
  }
}

// A request that was cut short may have left the printer in its session: leaving the page ends it.
void EndOpenSessions(UI_CONTEXT* context) {
  if (!context->deviceSessionPrinter) return;
  EndAllDeviceSessions(&context->deviceSessionPrinter, &context->deviceSessionCount, context->printerName);
  context->deviceSessionPrinter = nullptr;
}

BOOL OnNotify(HWND page, const NMHDR* header) {
  UI_CONTEXT* context = PageContext(page);
  if (!context) return header->code == PSN_SETACTIVE || header->code == PSN_KILLACTIVE || header->code == PSN_HELP;
  switch (header->code) {
    case PSN_SETACTIVE:
      return TRUE;
    case PSN_KILLACTIVE:
      EndOpenSessions(context);
      if (context->devMode) RefreshPublicDevMode(context);
      return TRUE;
    case PSN_APPLY:
      // Values changed but not yet sent go to the printer when the sheet is applied.
      if (IsWindowEnabled(GetDlgItem(page, kSend))) Send(page, context, false);
      break;
    default:
      break;
  }
  return static_cast<BOOL>(AnswerSheetNotification(page, context, header->code).value_or(FALSE));
}

}  // namespace

BOOL SetAdvancedControls(HWND page, const ADVANCED_SETTINGS* settings) {
  if (!settings) return FALSE;
  SetSliderPosition(page, kDepthSlider, settings->halfCutDepth);
  ShowDepth(page, settings->halfCutDepth);
  const bool on = settings->autoPowerOff == 1;
  CheckItem(page, kPowerOffOn, on);
  CheckItem(page, kPowerOffOff, !on);
  return TRUE;
}

INT_PTR CALLBACK AdvancedPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  if (auto help = AnswerPageHelp(page, message, wParam, lParam, kHelpIds)) return *help;
  switch (message) {
    case WM_INITDIALOG:
      return OnInitDialog(page, lParam);
    case WM_HSCROLL:
      return OnHScroll(page, wParam, reinterpret_cast<HWND>(lParam));
    case WM_COMMAND:
      return OnCommand(page, wParam);
    case WM_NOTIFY:
      return lParam ? OnNotify(page, reinterpret_cast<const NMHDR*>(lParam)) : FALSE;
    default:
      return FALSE;
  }
}

#endif
