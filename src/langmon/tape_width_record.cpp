#include "langmon/job_logs.h"

bool WriteTapeWidthRecord(LM_PORT_RECORD*) { return false; }
void FinishTapeWidthRecord(LM_PORT_RECORD*) {}
std::u16string TapeWidthRecordText(const LM_PORT_RECORD*) { return {}; }
