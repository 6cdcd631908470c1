// The tests' stand-in for the outside print-log sender: it keeps every record it is sent, with the
// language it came with, for the test in the same process to read through LmTestSentLogs.
#pragma once
#include <windows.h>

#include "langmon/print_log_record.h"

struct LMTEST_SENT_LOG {
  LANGID language;
  PRINT_LOG_RECORD record;
};

// Copies up to `capacity` records, oldest first; returns how many there were.
typedef DWORD(WINAPI* PFN_LmTestSentLogs)(LMTEST_SENT_LOG* out, DWORD capacity);
// buildOk 0 makes CU_GetOSBuildNo fail; a gate (an event) holds each send until it is set.
typedef void(WINAPI* PFN_LmTestSenderControl)(BOOL buildOk, HANDLE gate);

inline constexpr char16_t kTestSenderBuild[] = u"10.0.26100";
