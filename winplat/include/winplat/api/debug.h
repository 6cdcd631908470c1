// Debugger output and debugger queries. Output goes to the machine's debug log (<root>/log/debug.log,
// one line per call, from every process) and to an in-process record that tests read.
#pragma once
#include "winnt.h"

WINBASEAPI void WINAPI OutputDebugStringA(LPCSTR lpOutputString);
WINBASEAPI void WINAPI OutputDebugStringW(LPCWSTR lpOutputString);
WINBASEAPI BOOL WINAPI IsDebuggerPresent(void);
WINBASEAPI void WINAPI DebugBreak(void);
