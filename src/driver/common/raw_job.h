// A one-shot raw print job.
#pragma once
#include <windows.h>

// Opens the printer with default access, writes data once in a "RAW" document and ends it. 1 only
// when the write took all `length` bytes and the document ended; the printer is closed on every path
// and the count written is reported.
int SendRawJob(LPCWSTR printerName, LPCWSTR documentName, const void* data, DWORD length, DWORD* written);
