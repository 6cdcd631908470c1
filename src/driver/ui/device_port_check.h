// Whether the printer may be asked something now (tape feed, tape width, remaining tape, test print):
// it must sit on a USB port or on the maker's TCP/IP port, with nothing in its queue.
#pragma once
#include <windows.h>

#include "driver/ui/ui_context.h"

// Message ids of the refusals.
inline constexpr UINT kPortNotDedicatedText = 402;
inline constexpr UINT kPrinterInfoErrorText = 403;
inline constexpr UINT kPrinterBusyText = 404;

// TRUE when a request to the printer may be made now. Otherwise shows the reason in a message box owned
// by `owner`, captioned with the printer name, and returns FALSE.
BOOL CheckDevicePort(HWND owner, const UI_CONTEXT* context);
