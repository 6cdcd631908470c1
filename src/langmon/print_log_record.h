// The record of one printed job that the monitor hands to the outside print-log sender library, and
// that library's two functions. Both printer models use this layout.
#pragma once
#include <windows.h>

#include <cstddef>

inline constexpr WCHAR kPrintLogLibraryName[] = u"ZPSWebSvc.dll";
inline constexpr DWORD kPrintLogMessage = WM_APP + 1;  // wParam: the record, which the log thread frees

// The record the sender takes (little-endian, texts UTF-16 zero-terminated).
struct PRINT_LOG_RECORD {
  WCHAR name[32];
  WCHAR subName[16];
  union {
    struct {
      char tag[4];  // "ext1"
      DWORD winder;  // 1: the label winder was attached
      BYTE reserved[56];
    } ext;
    WCHAR newLabel[2][16];  // model B: "New Label" twice
  } extra;
  WCHAR model[32];
  DWORD media;
  SYSTEMTIME startTime;  // UTC
  DWORD labels;
  DWORD labelLengthMm;
  WCHAR os[32];
  WCHAR uuid[40];
  BYTE block[2048];
};
static_assert(sizeof(PRINT_LOG_RECORD) == 2444);
static_assert(offsetof(PRINT_LOG_RECORD, subName) == 64 && offsetof(PRINT_LOG_RECORD, extra) == 96);
static_assert(offsetof(PRINT_LOG_RECORD, extra.ext.winder) == 100 && offsetof(PRINT_LOG_RECORD, extra.newLabel[1]) == 128);
static_assert(offsetof(PRINT_LOG_RECORD, model) == 160 && offsetof(PRINT_LOG_RECORD, media) == 224);
static_assert(offsetof(PRINT_LOG_RECORD, startTime) == 228 && offsetof(PRINT_LOG_RECORD, labels) == 244);
static_assert(offsetof(PRINT_LOG_RECORD, labelLengthMm) == 248 && offsetof(PRINT_LOG_RECORD, os) == 252);
static_assert(offsetof(PRINT_LOG_RECORD, uuid) == 316 && offsetof(PRINT_LOG_RECORD, block) == 396);

// The sender library's two functions.
using PFN_CU_GetOSBuildNo = BOOL(WINAPI*)(LPWSTR buffer, DWORD chars);
using PFN_CU_SendPrintLog = BOOL(WINAPI*)(LANGID language, PRINT_LOG_RECORD* record);
