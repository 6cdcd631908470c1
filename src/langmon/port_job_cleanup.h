// The common end of a port job: its files, buffers and session go, and the lower port job is ended.
#pragma once
#include "langmon/port_record.h"

// Closes and deletes the job data, upload and result files; drops the packet and carry bytes; frees the
// soft-mode and read buffers (global memory); closes the status-monitor session; ends the lower port
// job once; closes the page index and deletes it once closed.
void CleanupPortJob(LM_PORT_RECORD* record);
