// Stopping the session's manager through the shared stop event and starting it again.
#pragma once
#include "common/scoped_handles.h"
#include "restart_run.h"

inline constexpr WCHAR kStopEventName[] = u"Global\\ZpsOuServiceStopEvent";
// What the event's descriptor grants every user: waiting on it, setting and resetting it.
inline constexpr DWORD kStopEventRights = SYNCHRONIZE | EVENT_MODIFY_STATE;

// Each records the failing step in `run` and returns false; true when the manager is gone / started.
// The stop hands its event handle to `held`: the stopped manager may have been the event's only other
// holder, and the start must find the event again.
bool StopManager(RestartRun& run, ScopedHandle& held);
bool StartManager(RestartRun& run);
