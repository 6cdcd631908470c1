// The session manager ("-uimanage"): the server "ORBELLSManageWindow" of one user's session, which
// starts the package's status monitors there on the language monitor's request.
#pragma once
#include <windows.h>

namespace broker {

inline constexpr WCHAR kManagerName[] = u"ORBELLSManageWindow";
inline constexpr WCHAR kManagerStopEvent[] = u"Global\\ZpsOuServiceStopEvent";

// Serves until the stop event is set; the process's exit code.
int RunManager();

}  // namespace broker
