// The logs a label application asks for with its job: the error log (a line per error), the print-result
// log and the tape-width record. They are written as the job's user (or the request's caller), with the
// rights of that user and of SYSTEM only.
#pragma once
#include <windows.h>

#include <string>

#include "langmon/port_record.h"

inline constexpr DWORD kLogResult = 2;
inline constexpr DWORD kLogResultLong = 0x10000;
inline constexpr DWORD kLogError = 0x10;
inline constexpr DWORD kLogTapeWidth = 0x40;

// Creates the folder of `path` with its missing parents; true when it exists afterwards.
bool EnsureLogDir(LPCWSTR path);
// Opens the log of `kind` (a new file, its byte-order mark written); INVALID_HANDLE_VALUE on failure.
HANDLE OpenJobLog(LM_PORT_RECORD* port, DWORD kind);
// Appends an error line for `messageId` (0: the job's `ErrorMessageId`); `value` is the number shown
// and, when non-zero, the value the message's text is formatted with.
bool ReportJobError(LM_PORT_RECORD* port, DWORD messageId, DWORD value);
// Opens the error log into `ErrorLogFile` once per job.
bool OpenErrorLog(LM_PORT_RECORD* port);
// Writes the print-result log; 1316 on failure.
bool WriteResultLog(LM_PORT_RECORD* port, bool printed);
// The result log at a job's end, when the job asked for one; a failure is shown and logged.
void FinishResultLog(LM_PORT_RECORD* port);
// Writes the tape-width record of the loaded tape; 1317 on failure.
bool WriteTapeWidthRecord(LM_PORT_RECORD* port);
void FinishTapeWidthRecord(LM_PORT_RECORD* port);

// The number an error line shows for a message id without a value of its own (0 for ids without one).
DWORD ErrorLogNumber(DWORD messageId);
// The texts the logs hold.
std::u16string ResultLogText(const LM_PORT_RECORD* port, bool printed, bool longForm);
std::u16string TapeWidthRecordText(const LM_PORT_RECORD* port);
std::u16string ErrorLogLine(const SYSTEMTIME& localTime, DWORD number, const std::u16string& text);
// The path a log of that kind is written to (".txt" appended unless present); empty when there is none
// or it would reach 260 characters.
std::u16string LogPathOf(const LM_PORT_RECORD* port, DWORD kind);
