// Whether the system may send usage information (the print log): the flags under the maker's registry
// key, the printer-data values "PrintLogValue", "InstallTime" and the per-user choices, and the rule
// deciding where a printer's flag lives.
#pragma once
#include <windows.h>
#include <winspool.h>

// HKLM\<maker>\<product>\PrintLog, created by the installer; this module never creates it.
inline constexpr WCHAR kMakerKey[] = u"SOFTWARE\\HALVERN CO.,LTD.";
inline constexpr WCHAR kProductKey[] = u"ORBELL LDX10 Printer Driver";
inline constexpr WCHAR kPrintLogKey[] = u"PrintLog";
inline constexpr int kPrintLogPathChars = 64;
inline constexpr WCHAR kInstallationIdValue[] = u"UUID";
inline constexpr WCHAR kTempFlagSuffix[] = u"-temp";

inline constexpr WCHAR kPrintLogPrinterValue[] = u"PrintLogValue";
inline constexpr WCHAR kInstallTimeValue[] = u"InstallTime";
inline constexpr DWORD kInstallTimeSize = 16;

// QueryUsageLogFlag modes.
inline constexpr int kUsageLogPrinterDataMode = 0;
inline constexpr int kUsageLogRegistryMode = 1;
inline constexpr int kUsageLogUnknown = -1;

// The key path, "%s\%s\%s" of the three parts.
void GetPrintLogKeyPath(WCHAR out[kPrintLogPathChars]);

// "UUID" as text; 1 only when it exists as REG_SZ.
int ReadInstallationId(LPWSTR buffer, int chars);
int WriteInstallationId(LPCWSTR text);
// The REG_DWORD flag named after the driver; 1 only when it exists with that type.
int ReadPrintLogValue(LPCWSTR driverName, DWORD* out);
int WritePrintLogValue(LPCWSTR driverName, DWORD value);
int DeletePrintLogValue(LPCWSTR driverName);
// The same on the value named after the driver followed by "-temp".
int ReadPrintLogTempValue(LPCWSTR driverName, DWORD* out);
int WritePrintLogTempValue(LPCWSTR driverName, DWORD value);
int DeletePrintLogTempValue(LPCWSTR driverName);

// A printer on a port beginning with "USB", and a printer connection ("\\server\..."), take their flag
// from the driver's registry value. Any other printer from "PrintLogValue" (printer-data mode) or from
// the driver's "-temp" value (registry mode). -1 when nothing is found.
int QueryUsageLogFlag(HANDLE printer, int mode);
// Whether the printer keeps its flag in "PrintLogValue": a local printer not on a USB port.
bool KeepsPrintLogInPrinterData(const PRINTER_INFO_2W* info);
// Writes "PrintLogValue" (REG_DWORD) for a printer that keeps its flag there; 0 for others or on failure.
int WritePrintLogPrinterValue(HANDLE printer, INT32 value);

// "InstallTime" (16 bytes) into out; 1 when the value exists.
int ReadInstallTime(HANDLE printer, SYSTEMTIME* out);
// When "InstallTime" is missing, writes the current UTC time for a printer connection and 16 zero bytes
// for any other printer: 1 when written. 0 when it already exists or the write fails.
int EnsureInstallTime(HANDLE printer, LPCWSTR printerName);

// Reads the user's stored choices, the value "<computer>\<user>" (at most 16 bytes, whatever its type):
// each of the first three 32-bit values that the stored size covers replaces the caller's when it is
// not 0. Returns the spooler's error code of the read (0 on success); nothing changes on failure.
DWORD ReadUserPrinterData(HANDLE printer, LPCWSTR computerName, LPCWSTR userName, INT32* first, INT32* second,
                          INT32* third);

// Two debugger-output lines: "[tag1-tag2]file(line):[yyyymmdd-hh:mm:ss]" and, for a message,
// "\tmessage(value:0xVALUE)".
void DebugTrace(LPCSTR message, INT32 value, LPCSTR sourcePath, int line, LPCSTR tag1, LPCSTR tag2);
