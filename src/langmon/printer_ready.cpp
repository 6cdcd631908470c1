#include "langmon/send_loop.h"

#include "langmon/port_record.h"

bool CheckPrinterReady(LM_PORT_RECORD*, bool) { return false; }
void StatusPoll(LM_PORT_RECORD*) {}
void StatusPollAt(LM_PORT_RECORD*, UINT32) {}
bool AskLowTemperature(LM_PORT_RECORD*) { return false; }
void SendPrintMode(LM_PORT_RECORD*) {}
void SendPrintModeAlways(LM_PORT_RECORD*) {}
