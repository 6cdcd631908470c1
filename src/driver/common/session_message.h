// A message put in front of the users from inside the spooler.
#pragma once
#include <windows.h>

// Before Windows XP (OS code 103 or lower) a plain message box. Otherwise the message goes to every
// active terminal session, waiting for each answer unless timeout is -1; 0 waits without limit. The
// last session's answer is the result; with no active session, the current session's.
int ShowMessageInSessionsW(LPCWSTR text, LPCWSTR caption, DWORD style, DWORD timeoutSeconds);
int ShowMessageInSessionsA(LPCSTR text, LPCSTR caption, DWORD style, DWORD timeoutSeconds);
