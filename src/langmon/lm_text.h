// Small helpers of the monitor: port-name prefixes, the library's version text and folder, elapsed
// ticks and global-memory re-allocation. (Code-page conversion and the byte fill are the driver common
// library's NarrowToWide and FillBytes.)
#pragma once
#include <windows.h>

// True when `text` begins with `prefix`, compared without case; a shorter text does not.
bool StartsWithNoCase(LPCWSTR text, LPCWSTR prefix);

// "Ver8.10".
LPCWSTR LmVersionText();
// The folder of the monitor's module file (its path cut at the last backslash) into buffer; the length,
// 0 on failure.
int ModuleDirectory(LPWSTR buffer, int chars);
// Milliseconds from `start` (a GetTickCount value) to now, across the counter's wrap-around.
DWORD TicksSince(DWORD start);
DWORD TicksBetween(DWORD start, DWORD now);
// GlobalReAlloc with GMEM_MOVEABLE | GMEM_ZEROINIT; NULL on failure (the old block stays).
void* ReallocGlobal(void* block, SIZE_T bytes);
// GlobalFree; TRUE when the block was released.
BOOL ReleaseGlobal(void* block);
// A text of the monitor's string table (at most `chars` - 1 characters, terminated); the length, 0 when
// the table has no such text.
int LmLoadString(UINT id, LPWSTR buffer, int chars);
