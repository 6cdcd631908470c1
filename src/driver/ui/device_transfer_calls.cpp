// The soft-mode exports of the utility library, which is loaded for each single call and freed again.
#include "driver/ui/device_transfer.h"

#if defined(ORBELL_MODEL_A)
#include "driver/ui/utility_loading.h"

namespace {

// The second soft mode: answers come back as the printer's own frames.
constexpr DWORD kSoftModeFrames = 2;

using SoftStart2Fn = int(WINAPI*)(LPCWSTR, DWORD, SOFT_ERROR_INFO*);
using SoftEnd2Fn = int(WINAPI*)(LPCWSTR, DWORD*);
using SoftSetData2Fn = int(WINAPI*)(LPCWSTR, const BYTE*, DWORD, DWORD, BYTE*, DWORD*, SOFT_ERROR_INFO*);

}  // namespace

BOOL CallSoftStart2(LPCWSTR printerName, SOFT_ERROR_INFO* error) {
  if (!printerName) return FALSE;
  ScopedUtilityLibrary utility;
  auto start = utility.Find<SoftStart2Fn>("SoftStart2W");
  return start ? start(printerName, kSoftModeFrames, error) : FALSE;
}

BOOL CallSoftEnd2(LPCWSTR printerName, DWORD* errorCode) {
  if (!printerName) return FALSE;
  ScopedUtilityLibrary utility;
  auto end = utility.Find<SoftEnd2Fn>("SoftEnd2W");
  return end ? end(printerName, errorCode) : FALSE;
}

BOOL CallSoftSetData2(LPCWSTR printerName, const BYTE* data, DWORD length, BOOL replyExpected, BYTE* reply,
                      DWORD* replySize, SOFT_ERROR_INFO* error) {
  if (!printerName) return FALSE;
  ScopedUtilityLibrary utility;
  auto setData = utility.Find<SoftSetData2Fn>("SoftSetData2W");
  return setData ? setData(printerName, data, length, replyExpected ? 1 : 0, reply, replySize, error) : FALSE;
}

#endif
