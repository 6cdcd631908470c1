// ZPSOUUTL64A.dll: asks a printer's language monitor for its status, the loaded tape, a connection test,
// a tape feed or a soft run. Every function takes the printer's name and returns 1 on success, 0 on
// failure (the exchange-result functions: 1 when the monitor answered).
#pragma once
#include <windows.h>
#include <wingdi.h>

#include "common/lm_records.h"
#include "optionui/runtime/ou_core.h"

extern "C" {

// Flat C entry points over one shared set of functions: each call has an ANSI and a UTF-16 form,
// which differ in the printer name and, for the feeds that take one, in the DEVMODE, and both
// reach the same body once the name is taken. No session handle is given out, so every call names
// its printer afresh. Results go into memory the caller owns.
DLLEXPORT int WINAPI CheckConnectA(LPCSTR printer, DWORD* value);
DLLEXPORT int WINAPI CheckConnectW(LPCWSTR printer, DWORD* value);
// Neither this call nor GetTapeWidth is told its buffer's size, so the caller must supply the full
// 8 or 12 bytes.
DLLEXPORT int WINAPI GetKXStatusA(LPCSTR printer, BYTE* status);  // 8 bytes
DLLEXPORT int WINAPI GetKXStatusW(LPCWSTR printer, BYTE* status);
DLLEXPORT int WINAPI GetTapeWidth2A(LPCSTR printer, BYTE* buffer, DWORD size);
DLLEXPORT int WINAPI GetTapeWidth2W(LPCWSTR printer, BYTE* buffer, DWORD size);
DLLEXPORT int WINAPI GetTapeWidth3A(LPCSTR printer, BYTE* buffer, DWORD size, DWORD value);
DLLEXPORT int WINAPI GetTapeWidth3W(LPCWSTR printer, BYTE* buffer, DWORD size, DWORD value);
DLLEXPORT int WINAPI GetTapeWidthA(LPCSTR printer, BYTE* record);  // 12 bytes
DLLEXPORT int WINAPI GetTapeWidthW(LPCWSTR printer, BYTE* record);
// The record-path block (LM_RECORD_PATH_BYTES) and the error-log block (LM_ERROR_LOG_BYTES) may be null.
DLLEXPORT int WINAPI GetTapeWidthAPIA(LPCSTR printer, BYTE* buffer, DWORD size, const BYTE* recordPath,
                                      const BYTE* errorLog);
// Neither optional block comes with a length, so a non-null pointer must cover the whole constant
// size.
DLLEXPORT int WINAPI GetTapeWidthAPIW(LPCWSTR printer, BYTE* buffer, DWORD size, const BYTE* recordPath,
                                      const BYTE* errorLog);
DLLEXPORT int WINAPI SoftEnd2A(LPCSTR printer, DWORD* errorCode);
DLLEXPORT int WINAPI SoftEnd2W(LPCWSTR printer, DWORD* errorCode);
DLLEXPORT int WINAPI SoftEndA(LPCSTR printer);
DLLEXPORT int WINAPI SoftEndW(LPCWSTR printer);
DLLEXPORT int WINAPI SoftSetData2A(LPCSTR printer, const BYTE* data, DWORD length, DWORD answer, BYTE* result,
                                   DWORD* resultSize, SOFT_ERROR_INFO* error);
DLLEXPORT int WINAPI SoftSetData2W(LPCWSTR printer, const BYTE* data, DWORD length, DWORD answer, BYTE* result,
                                   DWORD* resultSize, SOFT_ERROR_INFO* error);
DLLEXPORT int WINAPI SoftSetDataA(LPCSTR printer, const BYTE* data, DWORD length, HANDLE file, DWORD answer);
DLLEXPORT int WINAPI SoftSetDataW(LPCWSTR printer, const BYTE* data, DWORD length, HANDLE file, DWORD answer);
DLLEXPORT int WINAPI SoftStart2A(LPCSTR printer, DWORD value, SOFT_ERROR_INFO* error);
DLLEXPORT int WINAPI SoftStart2W(LPCWSTR printer, DWORD value, SOFT_ERROR_INFO* error);
DLLEXPORT int WINAPI SoftStartA(LPCSTR printer);
DLLEXPORT int WINAPI SoftStartW(LPCWSTR printer);
// The DEVMODE must match the form called: the public structure is 156 bytes in ANSI and 220 in
// UTF-16, and the shared code receives that size together with dmSize and dmDriverExtra, so both
// fields must be set. A null devmode is passed on as an empty description with zero sizes.
DLLEXPORT int WINAPI TapeFeed2A(LPCSTR printer, DWORD value, const DEVMODEA* devmode);
DLLEXPORT int WINAPI TapeFeed2W(LPCWSTR printer, DWORD value, const DEVMODEW* devmode);
DLLEXPORT int WINAPI TapeFeed2APIA(LPCSTR printer, DWORD value, const DEVMODEA* devmode, const BYTE* errorLog);
DLLEXPORT int WINAPI TapeFeed2APIW(LPCWSTR printer, DWORD value, const DEVMODEW* devmode, const BYTE* errorLog);
DLLEXPORT int WINAPI TapeFeedA(LPCSTR printer, DWORD value);
DLLEXPORT int WINAPI TapeFeedW(LPCWSTR printer, DWORD value);
// Shares its body with TapeFeedA; a separate flag, not a non-null errorLog, adds the block, so
// passing null here still differs from the plain call.
DLLEXPORT int WINAPI TapeFeedAPIA(LPCSTR printer, DWORD value, const BYTE* errorLog);
DLLEXPORT int WINAPI TapeFeedAPIW(LPCWSTR printer, DWORD value, const BYTE* errorLog);
}
