#include "langmon/data_path.h"

#include "langmon/port_record.h"

bool ConfirmPrintSettings(LM_PORT_RECORD*) { return false; }
