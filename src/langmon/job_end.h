// The end of a print job, before its port job is given up: completion and copies (or the preview
// viewer's answer), the printer released, the lower port job ended, the job's error reported and its
// result log written.
#pragma once
#include "langmon/port_record.h"

void FinishPortJob(LM_PORT_RECORD* port);
