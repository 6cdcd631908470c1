#include "langmon/job_files.h"

bool WriteAll(HANDLE, const void*, DWORD) { return false; }
HANDLE CreateTempFile(LM_PORT_RECORD*, LPWSTR) { return nullptr; }
bool CreateJobDataFile(LM_PORT_RECORD*) { return false; }
bool CreatePageIndexFile(LM_PORT_RECORD*) { return false; }
bool FlushPageOffsets(LM_PORT_RECORD*) { return false; }
bool ReadOffsetAt(LM_PORT_RECORD*, DWORD, UINT64*) { return false; }
bool ReadJobData(LM_PORT_RECORD*, UINT64, BYTE*, DWORD, DWORD*) { return false; }
