#include "langmon/job_completion.h"

void ReportJobEnd(LM_PORT_RECORD*) {}
