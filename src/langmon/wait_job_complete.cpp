#include "langmon/job_completion.h"

bool WaitJobComplete(LM_PORT_RECORD*) { return false; }
