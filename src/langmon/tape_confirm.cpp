#include "langmon/data_path.h"

#include "langmon/port_record.h"

bool ConfirmTapeWidth(LM_PORT_RECORD*, bool, INT32) { return false; }
bool SaveUserChoice(LM_PORT_RECORD*, LPCWSTR, LPCWSTR, INT32, INT32, INT32) { return false; }
