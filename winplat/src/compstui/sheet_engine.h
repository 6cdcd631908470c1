// The library's engine: the caller's callback asked for its pages through the service function, then
// one property sheet over them.
#pragma once
#include <compstui.h>

namespace winplat::compstui {

LONG run_sheet(HWND owner, PFNPROPSHEETUI callback, LPARAM param, LPDWORD result);
void clear_records();

}  // namespace winplat::compstui
