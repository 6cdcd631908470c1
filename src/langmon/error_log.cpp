#include "langmon/job_logs.h"

bool ReportJobError(LM_PORT_RECORD*, DWORD, DWORD) { return false; }
bool OpenErrorLog(LM_PORT_RECORD*) { return false; }
DWORD ErrorLogNumber(DWORD) { return 0; }
std::u16string ErrorLogLine(const SYSTEMTIME&, DWORD, const std::u16string&) { return {}; }
