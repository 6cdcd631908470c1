// Checks that the manager's session answers: the runtime library loaded for each check, a session to
// "ORBELLSManageWindow" opened, the manager's probe sent and the session closed.
#pragma once
#include "restart_run.h"

inline constexpr WCHAR kRuntimeLibrary[] = u"ZPSOUSUP64A.dll";
// How long the manager may take to answer the probe before the check counts as failed.
inline constexpr DWORD kProbeTimeoutMs = 3000;

// Up to 30 checks (dialog) or 10 (without window), a second apart, until one passes or a cancel comes.
void CheckManagerSession(RestartRun& run);
