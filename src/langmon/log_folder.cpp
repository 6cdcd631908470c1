#include "langmon/job_logs.h"

bool EnsureLogDir(LPCWSTR) { return false; }

std::u16string LogPathOf(const LM_PORT_RECORD*, DWORD) { return {}; }
