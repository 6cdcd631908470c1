// The port's two request servers: the first (printer data "SessionName") answers the utility API and the
// monitor itself, the second ("WP_SessionName") answers outside applications.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"
#include "optionui/runtime/ou_server.h"

inline constexpr WCHAR kWpSessionNameValue[] = u"WP_SessionName";
inline constexpr WCHAR kWpSessionNameFormat[] = u"%s:WP:%04d%02d%02d%02d%02d%02d%02d";

// The thread that publishes and starts both servers; 0 when both are set up or given up.
DWORD WINAPI RequestServerThread(LPVOID record);
// The set-up of the second server alone (the thread does the same steps).
BOOL StartWpServer(LM_PORT_RECORD* record);

// The servers' message callbacks (callback value: the port record).
void WINAPI DispatchRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID record, LPBYTE request,
                            DWORD length);
void WINAPI DispatchWpRequest(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPVOID record, LPBYTE request,
                              DWORD length);

// Which codes change something (a file, the printer, the port's state or a user's stored choices):
// refused from other computers.
bool ChangesState(DWORD code);
