// What each export does, once its printer name is taken: shared by the ANSI and UTF-16 forms.
#pragma once
#include "lm_session.h"

namespace utility {

int CheckConnect(const PrinterName& p, DWORD* value);
int GetKXStatus(const PrinterName& p, BYTE* status);
// Codes 5, 6 and 12 (`blocks` lays out the request of code 6).
int GetTapeWidthBlock(const PrinterName& p, BYTE* buffer, DWORD size, DWORD code, DWORD value,
                      const BYTE* recordPath = nullptr, const BYTE* errorLog = nullptr);
int GetTapeWidthRecord(const PrinterName& p, BYTE* record);
// The caller's DEVMODE of either form: its bytes, its dmSize and dmDriverExtra, and its form's public size.
struct CallerDevmode {
  const BYTE* bytes = nullptr;
  WORD size = 0;
  WORD extra = 0;
  DWORD publicSize = 0;
};
template <class Devmode>
CallerDevmode FromDevmode(const Devmode* dm) {
  if (!dm) return {};
  return {reinterpret_cast<const BYTE*>(dm), dm->dmSize, dm->dmDriverExtra, DWORD(sizeof(Devmode))};
}
// The feeds; `api` adds the error-log block.
int TapeFeed(const PrinterName& p, DWORD value, const CallerDevmode& devmode, bool api, const BYTE* errorLog);
int PlainTapeFeed(const PrinterName& p, DWORD value, bool api, const BYTE* errorLog);

int SoftStart(const PrinterName& p);
int SoftStart2(const PrinterName& p, DWORD value, SOFT_ERROR_INFO* error);
int SoftEnd(const PrinterName& p);
int SoftEnd2(const PrinterName& p, DWORD* errorCode);
int SoftSetData(const PrinterName& p, const BYTE* data, DWORD length, HANDLE file, DWORD answer);
int SoftSetData2(const PrinterName& p, const BYTE* data, DWORD length, DWORD answer, BYTE* result, DWORD* resultSize,
                 SOFT_ERROR_INFO* error);

}  // namespace utility
