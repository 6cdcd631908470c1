#include "langmon/data_path.h"

#include "langmon/port_record.h"

bool SendJobData(LM_PORT_RECORD*, const BYTE*, DWORD, DWORD* written) {
  if (written) *written = 0;
  return false;
}
