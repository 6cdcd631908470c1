#include "langmon/lmui_commands.h"

bool SendLmuiCommand(HANDLE, const LMUI_COMMAND&, LMUI_RESULT*) { return false; }

DWORD SendMessageBox(LM_PORT_RECORD*, HANDLE, LPCWSTR, LPCWSTR, DWORD, DWORD defaultAnswer, bool) {
  return defaultAnswer;
}
DWORD SendMessageBoxForce(LM_PORT_RECORD*, HANDLE, LPCWSTR, LPCWSTR) { return IDYES; }
DWORD NotifyUser(LPCWSTR, LPCWSTR, DWORD) { return 0; }
bool ShowPrintingDialog(LM_PORT_RECORD*) { return false; }
bool GetSessionUser(LM_PORT_RECORD*, LMUI_USER_RESULT*) { return false; }
bool ConfirmTapeQuestion(LM_PORT_RECORD*, INT32, INT32, DWORD, LMUI_RESULT*) { return false; }
bool ShowFeedDialog(LM_PORT_RECORD*, HANDLE, DWORD, DWORD) { return false; }
bool ShowCleaningDialog(LM_PORT_RECORD*, HANDLE) { return false; }
bool EnableStop(LM_PORT_RECORD*, DWORD) { return false; }
bool GetStopPressed(LM_PORT_RECORD*) { return false; }
bool SetPrintedCount(LM_PORT_RECORD*, DWORD) { return false; }
DWORD ConfirmReprint(LM_PORT_RECORD*, DWORD) { return 0; }
bool SetPrintMode(LM_PORT_RECORD*, DWORD) { return false; }
DWORD ConfirmWinder(LM_PORT_RECORD*) { return 0; }
bool StartViewer(LM_PORT_RECORD*, LPCWSTR) { return false; }
bool ViewerSend(LM_PORT_RECORD*, DWORD, DWORD) { return false; }
DWORD GetViewerValue(LM_PORT_RECORD*) { return 0; }
bool ViewerNotify(LM_PORT_RECORD*) { return false; }
DWORD GetViewerDone(LM_PORT_RECORD*) { return 1; }
