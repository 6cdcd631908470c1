// Where the spooler keeps its spool files, also on a cluster server.
#pragma once
#include <windows.h>

// The printer's "SpoolDirectory", else the spooler's "DefaultSpoolDirectory", else the temporary
// folder without its trailing backslash. *size is the buffer size in bytes going in and the found
// value's size coming out. 1 when the buffer holds text. Missing arguments: ERROR_INVALID_PARAMETER.
int GetSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size);
// The same from the cluster resource that holds the printer ("\\cluster\printer"), falling back to
// GetSpoolDirectory without a printer name.
int GetClusterSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size);
// The cluster form when the printer's server is a cluster server, else GetSpoolDirectory.
int GetPrinterSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size);
// 1 when the printer's server (the local machine without a name) is a cluster server.
int IsClusterServer(LPCWSTR printerName);
