#include "langmon/preview_bitmaps.h"

bool WritePreviewBitmaps(LM_PORT_RECORD*) { return false; }
bool AllocPreviewPage(LM_PORT_RECORD*, DWORD) { return false; }
void FreePreviewPage(LM_PORT_RECORD*) {}
void Transpose8x8(const BYTE*, BYTE*, DWORD, DWORD, DWORD) {}
UINT TapeNameId(INT32) { return 0; }
JOB_INFO_2W* JobInfo2(HANDLE, DWORD) { return nullptr; }
