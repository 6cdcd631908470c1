#include "langmon/job_completion.h"

DWORD CheckJobCancelled(LM_PORT_RECORD*) { return 0; }
