// The soft mode: a port job held from its start to its end, in which a caller's uploaded device-settings
// data goes to the printer unchanged and the printer's answer comes back through a result file.
#pragma once
#include <windows.h>

#include "common/lm_records.h"
#include "langmon/port_record.h"

// Only the process that started the soft mode may go on with it.
bool SoftModeHeldBy(LM_PORT_RECORD* port, DWORD processId);

// Each fills the reply's status (and data) for its code; `caller` is the requesting process.
void SoftStart(LM_PORT_RECORD* port, DWORD code, DWORD value, DWORD caller, LM_REPLY* reply);
void SoftEnd(LM_PORT_RECORD* port, DWORD code, LM_REPLY* reply);
// Whether the part an upload request announces lies inside its field and inside the `length` bytes
// that came.
bool UploadPartFits(const LM_UPLOAD_REQUEST& request, DWORD length);
// `request` holds `length` bytes of a zero-padded LM_UPLOAD_REQUEST.
void SoftPutData(LM_PORT_RECORD* port, const LM_UPLOAD_REQUEST& request, DWORD length, LM_REPLY* reply);
void SoftRun(LM_PORT_RECORD* port, DWORD readAnswer, LM_REPLY* reply);
void SoftGetResult(LM_PORT_RECORD* port, LM_REPLY* reply);
void SoftGetError(LM_PORT_RECORD* port, LM_REPLY* reply);

// The soft-mode error codes of the port record and of a result file's head.
inline constexpr DWORD kSoftHeadNotWritten = 2, kSoftPartNotWritten = 3, kSoftResultNotRead = 4;
inline constexpr DWORD kSoftNotSent = 5, kSoftAnswerHeadNotRead = 6, kSoftAnswerNotWritten = 7;
inline constexpr DWORD kSoftBodyNotRead = 8, kSoftBodyNotWritten = 9, kSoftMode2AnswerNotRead = 10;
inline constexpr DWORD kSoftNoStatus = 12, kSoftNoMemory = 13, kSoftEmptyAnswer = 21;
