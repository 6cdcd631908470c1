#include "langmon/data_path.h"

#include "langmon/port_hooks.h"
#include "langmon/port_io.h"
#include "langmon/port_record.h"

BOOL WritePortData(LM_PORT_RECORD* record, LPBYTE buffer, DWORD size, LPDWORD written) {
  if (record->UserCancelled || !record->Streaming) {  // an abandoned job's data is taken and dropped
    if (written) *written = size;
    return TRUE;
  }
  if (!PortWrite(record, buffer, size)) return FALSE;
  if (written) *written = size;
  return TRUE;
}
