// The runtime core: library start, the per-thread Option UI last error, the reference-counted heap and
// the small helpers (text conversion, module path, OS code, public event, registry DWORDs, machine
// name test, value-to-text tables, waits on more than 64 handles, logging hooks).
#pragma once
#include <windows.h>

#include "optionui/runtime/ou_errors.h"

// The thread's error cell. Lives from the thread's first error to its end.
typedef struct OU_TLS_STRUCT_tag {
  DWORD lastError;
} OU_TLS_STRUCT, *POU_TLS_STRUCT;

// Reference-counted heap: blocks outlive the thread that received them until their last release.
typedef struct OU_REFCOUNT_ENTRY_tag {
  LPVOID block;
  LONG count;
  struct OU_REFCOUNT_ENTRY_tag* prev;
  struct OU_REFCOUNT_ENTRY_tag* next;
} OU_REFCOUNT_ENTRY, *POU_REFCOUNT_ENTRY;

typedef struct OU_REFCOUNT_ALLOC_tag {
  POU_REFCOUNT_ENTRY head;
  CRITICAL_SECTION lock;
  DWORD lockReady;
} OU_REFCOUNT_ALLOC, *POU_REFCOUNT_ALLOC;

// One row of a value-to-text table; the row with value OU_KEY_STR_END ends it.
#define OU_KEY_STR_END 0xFFFFFFFFu
typedef struct OU_KEY_STR_tag {
  DWORD value;
  LPCWSTR text;
} OU_KEY_STR, *POU_KEY_STR;

#define OU_CORE_VERSION 0x8100u

DLLEXPORT BOOL WINAPI CouInitLibrary(void);
DLLEXPORT DWORD WINAPI RtouGetLastError(void);
DLLEXPORT void WINAPI CouSetLastError(DWORD error);
DLLEXPORT POU_TLS_STRUCT WINAPI CouGetTlsStruct(void);
DLLEXPORT void WINAPI CouFreeTlsThread(void);

DLLEXPORT POU_REFCOUNT_ALLOC WINAPI CouRefCountHeapInit(void);
DLLEXPORT LPVOID WINAPI CouRefCountHeapAlloc(POU_REFCOUNT_ALLOC heap, SIZE_T size);
DLLEXPORT BOOL WINAPI CouRefCountHeapAddRef(POU_REFCOUNT_ALLOC heap, LPVOID block);
DLLEXPORT BOOL WINAPI CouRefCountHeapFree(POU_REFCOUNT_ALLOC heap, LPVOID block);
DLLEXPORT BOOL WINAPI CouRefCountHeapDestroy(POU_REFCOUNT_ALLOC heap);

DLLEXPORT DWORD WINAPI RtouGetCoreVersion(void);
DLLEXPORT DWORD WINAPI CouGetOsVersion(void);
DLLEXPORT BOOL WINAPI CouGetModuleName(LPWSTR buffer, DWORD chars);
DLLEXPORT BOOL WINAPI CouGetModuleDir(LPWSTR buffer, DWORD chars);
// Copies from the C run-time heap; the caller releases them with free().
DLLEXPORT LPWSTR WINAPI CouA2W(LPCSTR text);
DLLEXPORT LPSTR WINAPI CouW2A(LPCWSTR text);
DLLEXPORT HANDLE WINAPI CouCreatePublicAccessibleEvent(BOOL manualReset, BOOL initialState, LPCWSTR name);
DLLEXPORT void WINAPI CouFlagsValueToString(const OU_KEY_STR* table, DWORD flags, LPWSTR buffer, DWORD chars);
DLLEXPORT void WINAPI CouEnumValueToString(const OU_KEY_STR* table, DWORD value, LPWSTR buffer, DWORD chars);
DLLEXPORT BOOL WINAPI CouGetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, LPDWORD value);
DLLEXPORT BOOL WINAPI CouSetReigistryValue(HKEY root, LPCWSTR subKey, LPCWSTR valueName, DWORD value);
DLLEXPORT BOOL WINAPI CouIsLocalComputer(LPCWSTR machineName);
DLLEXPORT DWORD WINAPI CouWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                                 DWORD milliseconds);

DLLEXPORT void WINAPIV CouOutputLog(LPCWSTR format, ...);
DLLEXPORT void WINAPIV CouOutputLogError(LPCWSTR format, ...);
DLLEXPORT void WINAPIV CouOutputWinLog(LPCWSTR format, ...);
DLLEXPORT void WINAPI CouAssert(BOOL condition, LPCWSTR expression, LPCWSTR file, int line);
