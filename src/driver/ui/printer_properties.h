// The legacy printer-properties entry, which no platform header declares any more.
#pragma once
#include <windows.h>

// The printer sheet for `hPrinter`; TRUE when the sheet ended with a result above 0.
DLLEXPORT BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter);
