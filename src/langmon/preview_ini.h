// The INI file that tells the preview viewer about a preview job.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// Creates the file with the given rights unless it exists (UTF-16, a byte-order mark only when it is
// new) and writes the job's keys; false when a key cannot be written.
bool WritePreviewIni(LM_PORT_RECORD* port, LPCWSTR iniPath, SECURITY_ATTRIBUTES* rights);
