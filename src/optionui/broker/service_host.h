// The broker as the service ZpsOuService under the service control manager, and as a console program.
#pragma once
#include <windows.h>

namespace broker {

inline constexpr WCHAR kServiceName[] = u"ZpsOuService";
// Console mode only: set once the broker listens; setting the stop event ends it.
inline constexpr WCHAR kConsoleReadyEvent[] = u"Global\\ZpsOuServiceConsoleReady";
inline constexpr WCHAR kConsoleStopEvent[] = u"Global\\ZpsOuServiceConsoleStop";

// RunService's result when no service manager started the process.
inline constexpr int kNoServiceManager = -1;

// The service's dispatcher; the process's exit code, or kNoServiceManager.
int RunService();
// The broker until the console stop event is set; the process's exit code.
int RunConsole();

}  // namespace broker
