#include "langmon/job_start.h"

bool AskTestPageQuestion(LM_PORT_RECORD*) { return false; }

void ReadUserDialogSettings(LM_PORT_RECORD*) {}
