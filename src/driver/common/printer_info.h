// Facts about a printer, its driver and its jobs from the spooler. Every operation clears the caller's
// buffer first and reports failure by its result.
#pragma once
#include <windows.h>
#include <winspool.h>

// Item codes of GetPrinterInfoItem.
inline constexpr int kItemDriverName = 0;
inline constexpr int kItemDriverFileFolder = 1;
inline constexpr int kItemDriverDirectory = 2;
inline constexpr int kItemDriverFileFolder2 = 3;
inline constexpr int kItemPrintProcessor = 4;
inline constexpr int kItemDevMode = 10;
inline constexpr int kItemDriverName2 = 11;
inline constexpr int kItemPortName = 12;
inline constexpr int kItemAttributes = 13;
inline constexpr int kItemPrinterName = 14;
inline constexpr int kItemLevel4Attributes = 20;
inline constexpr int kItemLevel5Attributes = 30;
inline constexpr int kItemDriverFileFolderUi = 100;
inline constexpr int kItemHelpFile = 110;
inline constexpr int kItemDataFile = 111;

// Writes the item into buffer (size bytes; texts at most size / 2 - 1 characters, terminated).
// 1 when found and written; 0 for an unknown code, a missing value or a spooler failure.
int GetPrinterInfoItem(HANDLE printer, void* buffer, DWORD size, int code);
// The same for the items 0, 4 and 10 to 14 only.
int GetPrinterInfoItemBasic(HANDLE printer, void* buffer, DWORD size, int code);
// The attributes of the level-4 (code 20) or level-5 (30) information; 0 for another code or a buffer
// under 4 bytes.
int GetPrinterAttributeItem(HANDLE printer, void* buffer, DWORD size, int code);
// mask 0: the level-5 attributes. Otherwise 1 when any bit of mask is set in them.
DWORD TestPrinterAttributes(HANDLE printer, DWORD mask);
// The printer's information of that level in a zero-filled block the caller frees with FreeAllocated;
// nullptr on failure.
PRINTER_INFO_2W* AllocPrinterInfo2(HANDLE printer);
void* AllocPrinterInfo(HANDLE printer, DWORD level);

// The spooler's printer-driver directory of the local machine (size in bytes).
int GetPrinterDriverDir(LPWSTR buffer, DWORD size);
// The printer-driver directory with "\3": the folder of the driver's files. Fails rather than cut "\3"
// short when the directory leaves fewer than 2 characters of room.
int GetDriverFileDirectory(LPWSTR buffer, DWORD size);
// Driver-file folder, a backslash and the file name; an empty string and 0 when out (outChars
// characters) is smaller than both lengths plus 4.
int BuildDriverFilePath(LPCWSTR fileName, int nameLength, LPWSTR out, int outChars);
// The help file (110) or data file (111) of the driver's level-3 information.
int GetDriverFileName(HANDLE printer, LPWSTR buffer, DWORD size, int code);
// The document name of the job's level-1 information, at most chars - 1 characters.
int GetJobDocumentName(HANDLE printer, DWORD jobId, LPWSTR buffer, int chars);

// Reads a printer-data value into buffer; its stored size in *outSize. 1 when read.
int ReadPrinterData(HANDLE printer, LPCWSTR name, void* buffer, DWORD size, DWORD* outSize);
// Writes a printer-data value (REG_BINARY unless a type is given). 1 when written.
int WritePrinterData(HANDLE printer, LPCWSTR name, const void* data, DWORD size);
int WritePrinterDataTyped(HANDLE printer, LPCWSTR name, DWORD type, const void* data, DWORD size);
// "SPLUserModePrinterDriver" as REG_SZ, its length without the terminator.
int WriteUserModeDriverValue(HANDLE printer, LPCWSTR text);

// A printer qualifies for an option record when it is not raw-only, its print processor is
// processorName (when given, ignoring case) and valueName holds a 16-byte record whose first DWORD is 1.
// The test form also rejects direct printing and the port "FILE:".
int TestOptionRecord(HANDLE printer, LPCWSTR processorName, LPCWSTR valueName);
// The read form fills out[36]: the 1-based numbers of the bits set in the record's second DWORD from
// element 0, their count in element 32, the third DWORD in 33, 1 in 34 when it has bit 1, the fourth
// DWORD in 35.
int ReadOptionRecord(HANDLE printer, LPCWSTR processorName, LPCWSTR valueName, INT32 out[36]);

// Open kinds: 1 and 4 with full printer access, 2 and 3 with the default access (model B: every kind
// with the default access); another kind fails.
int OpenPrinterByKind(LPCWSTR name, int kind, HANDLE* out);
int ClosePrinterHandle(HANDLE printer);
