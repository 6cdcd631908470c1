#include "langmon/job_logs.h"

HANDLE OpenJobLog(LM_PORT_RECORD*, DWORD) { return INVALID_HANDLE_VALUE; }
