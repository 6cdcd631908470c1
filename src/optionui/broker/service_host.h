// The broker as the service ZpsOuService under the service control manager, and as a console program
// when no service manager started it.
#pragma once
#include <windows.h>

namespace broker {

inline constexpr WCHAR kServiceName[] = u"ZpsOuService";
// Console mode only: set once the broker listens; setting the stop event ends it.
inline constexpr WCHAR kConsoleReadyEvent[] = u"Global\\ZpsOuServiceConsoleReady";
inline constexpr WCHAR kConsoleStopEvent[] = u"Global\\ZpsOuServiceConsoleStop";

// The process's exit code.
int RunServiceOrConsole();

}  // namespace broker
