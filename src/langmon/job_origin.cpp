#include "langmon/job_start.h"

LPCWSTR TakeJobOrigin(LM_PORT_RECORD*, LPCWSTR) { return nullptr; }
