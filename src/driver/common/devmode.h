// Operations on the driver's DEVMODE: defaults, the identity and signature checks, reading the
// printer's stored copy, and merging a caller's copy into it. A DEVMODE argument is a DEVMODE_BUFFER
// unless it is typed DEVMODEW; `printer` is a spooler handle opened by the caller; `printerName` is
// the printer's name as the spooler gives it (it may carry a server part and, after a comma, more).
#pragma once
#include <span>

#include <windows.h>

#include "driver/common/private_devmode.h"

// Faults reported by CheckDevModeHeader.
inline constexpr DWORD kDevModeBadSpecVersion = 0x01;
inline constexpr DWORD kDevModeBadDriverVersion = 0x02;
inline constexpr DWORD kDevModeBadSize = 0x04;
inline constexpr DWORD kDevModeBadExtra = 0x08;
inline constexpr DWORD kDevModeBadSignature = 0x10;
inline constexpr DWORD kDevModeOtherPrinter = 0x20;
inline constexpr DWORD kDevModeAllFaults = 0x3F;

// GetMergedDevMode modes beyond the platform's DM_UPDATE, DM_OUT_BUFFER and DM_IN_BUFFER.
inline constexpr DWORD kMergeModeWholeBuffer = 0x1000;  // the output receives the whole DEVMODE_BUFFER
inline constexpr DWORD kMergeModeInput = 0x2000;        // merge the input as DM_IN_BUFFER does

// MergeDevModeEx flags.
inline constexpr DWORD kMergeCopiesNeedField = 0x01;  // dmCopies only with DM_COPIES in dmFields

// The faults that count on this system: before Windows Vista (OS code below 203) a DEVMODE must also
// name this printer.
DWORD DevModeFaultMask();

bool BuildPrivateDevModeDefaults(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName);
// The defaults with the signature.
bool BuildDefaultDevMode(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName);
void InitDevModeIdentity(DEVMODE_BUFFER* buffer);
DEVMODE_BUFFER* InitPaperDefaults(DEVMODE_BUFFER* buffer);
void InitGraphicsDefaults(DEVMODE_BUFFER* buffer);
void InitOptionDefaults(DEVMODE_BUFFER* buffer);
// Rebuilds the public part from the private part, keeping dmOrientation, dmPaperSize and dmCopies.
void InitPublicDevMode(DEVMODE_BUFFER* buffer, LPCWSTR printerName);

// Fault bits of a DEVMODE that must hold dmSize + dmDriverExtra bytes; 0 when fully the driver's.
DWORD CheckDevModeHeader(const DEVMODEW* dm, LPCWSTR printerName);
// The same over exactly the given bytes.
DWORD CheckDevModeHeaderBytes(std::span<const BYTE> dm, LPCWSTR printerName);
bool IsValidDevMode(const DEVMODEW* dm, LPCWSTR printerName);
bool IsDriverDevMode(const DEVMODEW* dm);
// The device-name test: the name part of printerName (after its last backslash, up to its first
// comma) and that of dmDeviceName agree over the shorter of the two. Passes without a printer name.
bool DeviceNameMatches(std::span<const BYTE> dm, LPCWSTR printerName);

// The printer's stored DEVMODE when it is acceptable, else the defaults with the signature.
bool ReadPrinterDevMode(DEVMODE_BUFFER* buffer, HANDLE printer, LPCWSTR printerName);
// Copies the spooler's stored record into buffer's DEVMODE: dmSize + dmDriverExtra bytes, at most the
// DEVMODE's size and the bytes given. False when the bytes do not hold a DEVMODE header.
bool CopyStoredDevMode(DEVMODE_BUFFER* buffer, std::span<const BYTE> stored);
// Writes the buffer's 4 bytes behind the DEVMODE as "Private DevMode" (REG_BINARY); true when written.
bool WritePrivateDevModeValue(const DEVMODE_BUFFER* buffer, HANDLE printer);
// Table indices outside their tables become the model defaults.
void ClampDevModeIndices(PRIVATE_DEVMODE* dm);
// The merge's range rules applied to a stored copy: each field outside its range, and each length
// outside the label range, takes the value of the defaults.
void KeepStoredDevModeInRange(PRIVATE_DEVMODE* dm);

// Merges the caller's DEVMODE field by field into merged when check is 0; the caller's paper length is
// raised to the minimum in its own DEVMODE as well.
void MergeDevMode(DEVMODE_BUFFER* merged, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName, DWORD check);
void MergeDevModeEx(DEVMODE_BUFFER* merged, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName, DWORD check,
                    DWORD flags);
// ReadPrinterDevMode, the merge of caller (when given), and the 2696 bytes to out (when given). 0 only
// when memory runs out.
bool ReadAndMergeDevMode(DEVMODE_BUFFER* out, DEVMODEW* caller, HANDLE printer, LPCWSTR printerName);
// The document-properties style merge of the user-interface library. Mode 0 answers the buffer size.
LONG GetMergedDevMode(DEVMODEW* out, DEVMODEW* in, HANDLE printer, LPCWSTR printerName, DWORD mode);

// Small accessors.
void CopyPublicPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src);
void CopyApplicationPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src);  // 220..2435
void CopySettingsPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src);     // customLength .. signature
void CopySignature(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src);
void CopyDevModeBuffer(DEVMODE_BUFFER* dst, const DEVMODE_BUFFER* src);
void SetDevModeSignature(PRIVATE_DEVMODE* dm);
BYTE* GetPrivatePart(PRIVATE_DEVMODE* dm);
INT32* GetCustomLengths(PRIVATE_DEVMODE* dm);
BYTE* GetPrivateValue(DEVMODE_BUFFER* buffer);
WORD GetDevModeDriverVersion();
// identityText with its terminator into out (size bytes). Returns the length copied.
int CopyIdentityText(LPSTR out, int size);
bool HasOptionsPriority(const PRIVATE_DEVMODE* dm);
bool HasGraphicsPriority(const PRIVATE_DEVMODE* dm);
