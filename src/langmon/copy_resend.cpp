#include "langmon/job_completion.h"

bool PrintRemainingCopies(LM_PORT_RECORD*) { return false; }
