// The common end of a port job: its files, buffers and session go, and the lower port job is ended.
#pragma once
#include "langmon/port_record.h"

void CleanupPortJob(LM_PORT_RECORD* record);
