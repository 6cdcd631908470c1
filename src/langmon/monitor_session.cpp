#include "langmon/monitor_session.h"

HANDLE OpenStatusMonitorSession(LM_PORT_RECORD*, LPCWSTR, LPCWSTR) { return nullptr; }

bool OpenJobSession(LM_PORT_RECORD*, LPCWSTR) { return false; }

bool StartRestartTool(LM_PORT_RECORD*) { return false; }

void CloseMonitorSession(HANDLE) {}
