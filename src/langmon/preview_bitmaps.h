// Preview pages: every label of a preview job drawn into a 1-bit bitmap file, for the preview viewer
// (with an INI file that describes the job) or for an application that asked for a page range.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "langmon/port_record.h"

// Detail codes of a preview job.
inline constexpr DWORD kDetailPreviewWrite = 203;
inline constexpr DWORD kDetailPreviewAlloc = 204;
inline constexpr DWORD kDetailViewerStart = 205;

// The viewer takes at most this many pages.
inline constexpr DWORD kPreviewPageLimit = 999;

// Finishes the current preview page: writes its bitmap (and, for the viewer's first page, the INI
// and the viewer's start), then empties the page. True when nothing had to be done.
bool WritePreviewBitmaps(LM_PORT_RECORD* port);
// Allocates the page buffer for `lines` lines and the tape-wide image; sets TapeBytes and TapeStride.
// A failed allocation sets detail code 204.
bool AllocPreviewPage(LM_PORT_RECORD* port, DWORD lines);
// Frees the page buffer and the tape-wide image.
void FreePreviewPage(LM_PORT_RECORD* port);
// The job's clean-up: the buffers go and the page count starts again.
void EndPreviewPages(LM_PORT_RECORD* port);
// The viewer's INI path, "<folder><printer>_Preview.ini"; false when the printer name is no plain file
// name or the path would not pass whole on the viewer's command line.
bool PreviewIniPath(LM_PORT_RECORD* port, LPWSTR path);

// Turns `groups` groups of 8 source lines (byte `column` of each, lines `sourceStride` bytes apart)
// into 8 target rows of `groups` bytes: row k takes the bit 2^k of each line, the first line in the
// most significant bit.
void Transpose8x8(const BYTE* source, BYTE* target, DWORD column, DWORD sourceStride, DWORD groups);
// The string id of the tape name of a paper code; 0 when it has none.
UINT TapeNameId(INT32 paperCode);
// The job's level-2 information in a zero-filled block the caller frees with FreeAllocated; NULL on
// failure.
JOB_INFO_2W* JobInfo2(HANDLE printer, DWORD jobId);
