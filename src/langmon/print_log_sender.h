// The print log: a record of every job that printed, handed to the outside print-log sender library
// through a thread of the port, so the job never waits for the sender.
#pragma once
#include <windows.h>

#include <cstddef>

#include "langmon/port_record.h"

inline constexpr WCHAR kPrintLogLibraryName[] = u"ZPSWebSvc.dll";
inline constexpr DWORD kPrintLogMessage = WM_APP + 1;  // wParam: the record, which the thread frees
inline constexpr DWORD kPrintLogStopWaitMs = 30000;
inline constexpr DWORD kPrintLogLabelCap = 999;

// The record the sender takes (little-endian, texts UTF-16 zero-terminated).
struct PRINT_LOG_RECORD {
  WCHAR name[32];
  WCHAR subName[16];
  union {
    struct {
      char tag[4];  // "ext1"
      DWORD winder;  // 1: the label winder was attached
      BYTE reserved[56];
    } ext;
    WCHAR newLabel[2][16];  // model B: "New Label" twice
  } extra;
  WCHAR model[32];
  DWORD media;
  SYSTEMTIME startTime;  // UTC
  DWORD labels;
  DWORD labelLengthMm;
  WCHAR os[32];
  WCHAR uuid[40];
  BYTE block[2048];
};
static_assert(sizeof(PRINT_LOG_RECORD) == 2444);
static_assert(offsetof(PRINT_LOG_RECORD, subName) == 64 && offsetof(PRINT_LOG_RECORD, extra) == 96);
static_assert(offsetof(PRINT_LOG_RECORD, extra.ext.winder) == 100 && offsetof(PRINT_LOG_RECORD, extra.newLabel[1]) == 128);
static_assert(offsetof(PRINT_LOG_RECORD, model) == 160 && offsetof(PRINT_LOG_RECORD, media) == 224);
static_assert(offsetof(PRINT_LOG_RECORD, startTime) == 228 && offsetof(PRINT_LOG_RECORD, labels) == 244);
static_assert(offsetof(PRINT_LOG_RECORD, labelLengthMm) == 248 && offsetof(PRINT_LOG_RECORD, os) == 252);
static_assert(offsetof(PRINT_LOG_RECORD, uuid) == 316 && offsetof(PRINT_LOG_RECORD, block) == 396);

// The sender library's two functions.
using PFN_CU_GetOSBuildNo = BOOL(WINAPI*)(LPWSTR buffer, DWORD chars);
using PFN_CU_SendPrintLog = BOOL(WINAPI*)(LANGID language, PRINT_LOG_RECORD* record);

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
