// The commands the monitor sends to the job's status monitor (one 1544-byte command, a 1036-byte answer
// per exchange), and the message box shown in the users' sessions when a job has no status monitor.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "langmon/port_record.h"

// Message-box styles of the senders.
inline constexpr DWORD kStyleBusy = 0x10010;              // OK, stop icon, foreground
inline constexpr DWORD kStyleLowTemperature = 0x10031;    // OK/Cancel, warning
inline constexpr DWORD kStyleSharedPreview = 0x10024;     // Yes/No, question
inline constexpr DWORD kStyleConfirm = 0x10044;           // Yes/No, information
inline constexpr DWORD kStyleErrorReport = 0x10040;       // OK, information
inline constexpr DWORD kStyleTapeNotice = 0x40;           // OK, information
// How long a message in a user's session waits for its answer before it counts as unanswered.
inline constexpr DWORD kNotifyTimeoutSeconds = 300;

// One exchange on a session; false when the session is NULL or did not carry it (the answer is then
// left as it was).
bool SendLmuiCommand(HANDLE session, const LMUI_COMMAND& command, LMUI_RESULT* answer);

// Code 1 with the caption and style; without a session NotifyUser. With honourSilence and a silent error
// log the default comes back without a message; a failed send gives the default too. Else the button.
DWORD SendMessageBox(LM_PORT_RECORD* port, HANDLE session, LPCWSTR text, LPCWSTR caption, DWORD style,
                     DWORD defaultAnswer, bool honourSilence);
// Code 26 with style 0x10044 (a confirmation forced to the foreground); a failed send counts as IDYES.
DWORD SendMessageBoxForce(LM_PORT_RECORD* port, HANDLE session, LPCWSTR text, LPCWSTR caption);
// The message in every active user's session (the last answer counts), else in the current one; a plain
// message box on the oldest systems. The pressed button, 0 when nobody answered.
DWORD NotifyUser(LPCWSTR text, LPCWSTR caption, DWORD style);

// The printing dialog (reverse-order form while ReverseOrder is set); sets PrintingDialog.
bool ShowPrintingDialog(LM_PORT_RECORD* port);

// Code 4: the computer and user of the status monitor's session; true when answered with a non-zero
// result (the names are then terminated inside their fields).
bool GetSessionUser(LM_PORT_RECORD* port, LMUI_USER_RESULT* answer);
// The tape-width question (model B without the low-tape line), titled with the driver name; true when
// answered with a non-zero result. The answer's names are terminated inside their fields.
bool ConfirmTapeQuestion(LM_PORT_RECORD* port, INT32 paperCode, INT32 loadedMedia, DWORD lowTape,
                         LMUI_RESULT* answer);
// Code 3 on the given session: the feed dialog (cut 1: feed and cut), closed when close is non-zero.
bool ShowFeedDialog(LM_PORT_RECORD* port, HANDLE session, DWORD cut, DWORD close);
// Code 22 on the given session: the cleaning dialog.
bool ShowCleaningDialog(LM_PORT_RECORD* port, HANDLE session);

// The job session's progress and viewer commands; without a session nothing is sent.
bool EnableStop(LM_PORT_RECORD* port, DWORD enable);  // only when the job will print
bool GetStopPressed(LM_PORT_RECORD* port);            // only when the job will print; value into UserCancelled
bool SetPrintedCount(LM_PORT_RECORD* port, DWORD labelNumber);
DWORD ConfirmReprint(LM_PORT_RECORD* port, DWORD labelNumber);  // the answer value, 0 without one
bool SetPrintMode(LM_PORT_RECORD* port, DWORD mode);
DWORD ConfirmWinder(LM_PORT_RECORD* port);  // 1 resume, 2 cancel, 0 without an answer; sets WinderAsked
bool StartViewer(LM_PORT_RECORD* port, LPCWSTR iniPath);
bool ViewerSend(LM_PORT_RECORD* port, DWORD page, DWORD second);
DWORD GetViewerValue(LM_PORT_RECORD* port);  // 2 with UserCancelled set when cancelled or the viewer ended
bool ViewerNotify(LM_PORT_RECORD* port);
DWORD GetViewerDone(LM_PORT_RECORD* port);  // 1 without a valid answer
