// What the user is told about a transfer: its result's message and the confirmation asked before one.
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
#include "driver/common/resource_helpers.h"
#include "driver/ui/ui_module.h"

namespace {

constexpr int kMessageChars = 260;
constexpr UINT kSendBusyText = 624, kSendFailedText = 625, kSendRejectedText = 626;
constexpr UINT kReadBusyText = 627, kReadFailedText = 628;

}  // namespace

UINT GetTransferErrorStringId(DWORD code, BOOL sending) {
  if (code == 0) return 0;
  if (code == TRANSFER_JOBS_QUEUED || code == TRANSFER_BUSY) return sending ? kSendBusyText : kReadBusyText;
  if (code == TRANSFER_REJECTED) return sending ? kSendRejectedText : kReadFailedText;
  return sending ? kSendFailedText : kReadFailedText;
}

void ShowTransferError(HWND owner, LPCWSTR caption, DWORD code, BOOL sending) {
  if (!owner || code == 0) return;
  WCHAR text[kMessageChars] = {};
  LoadStringText(GetUiModuleHandle(), GetTransferErrorStringId(code, sending), text, kMessageChars);
  MessageBoxW(owner, text, caption, MB_ICONERROR);
}

BOOL AskConfirmation(HWND owner, LPCWSTR caption, UINT stringId) {
  if (!owner) return FALSE;
  WCHAR text[kMessageChars] = {};
  LoadStringText(GetUiModuleHandle(), stringId, text, kMessageChars);
  // A box that could not be shown is no yes.
  return MessageBoxW(owner, text, caption, MB_ICONQUESTION | MB_OKCANCEL) == IDOK;
}

#endif
