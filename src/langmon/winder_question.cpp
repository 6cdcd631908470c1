#include "langmon/send_loop.h"

#include "langmon/port_record.h"

bool WinderQuestion(LM_PORT_RECORD*, bool, DWORD* need) {
  if (need) *need = kPacedFreeBytes;
  return false;
}
