#include "langmon/job_logs.h"

bool WriteResultLog(LM_PORT_RECORD*, bool) { return false; }
void FinishResultLog(LM_PORT_RECORD*) {}
std::u16string ResultLogText(const LM_PORT_RECORD*, bool, bool) { return {}; }
