// The print log: a record of every job that printed, handed to the outside print-log sender library
// through a thread of the port, so the job never waits for the sender.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"
#include "langmon/print_log_record.h"

inline constexpr DWORD kPrintLogStopWaitMs = 30000;
inline constexpr DWORD kPrintLogLabelCap = 999;

// Zeroes the print-log area, then loads the sender from the system folder, reads the OS text and the
// installation's UUID and starts the log thread. False leaves print logging off for the port.
bool SetUpPrintLog(LM_PORT_RECORD* port);
// Asks the log thread to end (the port is closing); its handle and the library go at the teardown.
void StopPrintLog(LM_PORT_RECORD* port);
// Ends print logging for the port: the thread is asked to end and waited for, then the library unloads.
void ShutDownPrintLog(LM_PORT_RECORD* port);
// Print logging is set up and the model text is known.
bool PrintLogReady(LM_PORT_RECORD* port);
// Clears the job's print-log fields and fills ModelText when it is empty.
void BuildModelText(LM_PORT_RECORD* port);
// Posts the job's record to the log thread when the job printed and asked for it; true when there was
// nothing to send or the record was posted.
bool BuildPrintLogRecord(LM_PORT_RECORD* port);
// The log thread; its argument is the port record, on which it holds a use.
DWORD WINAPI PrintLogThread(LPVOID port);
// "UUID" of the print-log key into an 80-byte buffer; true when it exists as REG_SZ.
bool ReadPrintLogUuid(BYTE* buffer);

// The record's parts.
void FillPrintLogRecord(LM_PORT_RECORD* port, PRINT_LOG_RECORD* record);
DWORD MediaValue(LM_PORT_RECORD* port);
DWORD LogLabelCount(LM_PORT_RECORD* port);
