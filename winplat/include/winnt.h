// Core Windows types: characters, strings, handles and large integers.
#pragma once
#include "minwindef.h"

// Supplies the base types and constants that Windows-style declarations build on: UTF-16 text,
// opaque handles, 64-bit integers split into halves, access-right bits and packed language
// identifiers. The widths are fixed by the typedefs, so structures keep the same layout even where
// the host's wchar_t is wider.
typedef char16_t WCHAR;  // UTF-16 code unit; wchar_t is 4 bytes here and never used for Windows text
typedef WCHAR* PWCHAR, *LPWCH, *PWCH, *LPWSTR, *PWSTR, *NWPSTR;
typedef const WCHAR* LPCWCH, *PCWCH, *LPCWSTR, *PCWSTR;
typedef CHAR* PCHAR, *LPCH, *PCH, *LPSTR, *PSTR, *NPSTR;
typedef const CHAR* LPCCH, *PCCH, *LPCSTR, *PCSTR;
typedef BYTE BOOLEAN, *PBOOLEAN;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG, DWORDLONG;
typedef LONGLONG* PLONGLONG;
typedef ULONGLONG* PULONGLONG;
typedef void* HANDLE;
typedef HANDLE* PHANDLE, *LPHANDLE;
typedef LONG HRESULT;
typedef DWORD LCID;
typedef WORD LANGID;
typedef DWORD ACCESS_MASK, *PACCESS_MASK;
typedef void VOID;
typedef WCHAR TCHAR_UNUSED_;

#define UNICODE_NULL ((WCHAR)0)
// All bits set, so it differs from a null handle; a null check alone does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

// Both views share the same 8 bytes: on a little-endian machine, storing 0x100000002 in QuadPart
// reads back as u.HighPart 1 and u.LowPart 2. HighPart carries the sign.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// Has no 64-bit member, so its alignment is that of a DWORD; casting its address to PLARGE_INTEGER
// could yield a misaligned pointer.
typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;

// Standard and generic access rights.
#define DELETE 0x00010000u
#define READ_CONTROL 0x00020000u
#define WRITE_DAC 0x00040000u
#define WRITE_OWNER 0x00080000u
#define SYNCHRONIZE 0x00100000u
#define STANDARD_RIGHTS_REQUIRED 0x000F0000u
#define STANDARD_RIGHTS_READ READ_CONTROL
#define STANDARD_RIGHTS_WRITE READ_CONTROL
#define STANDARD_RIGHTS_EXECUTE READ_CONTROL
// Equals STANDARD_RIGHTS_REQUIRED | SYNCHRONIZE.
#define STANDARD_RIGHTS_ALL 0x001F0000u
#define MAXIMUM_ALLOWED 0x02000000u
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

// The low 10 bits hold the primary language and the upper 6 the sublanguage: LANG_ENGLISH with
// SUBLANG_ENGLISH_US gives (1 << 10) | 9 = 0x0409. A primary value above 0x3ff would spill into
// the sublanguage bits.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid) & 0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)
#define LANG_NEUTRAL 0x00
#define LANG_ENGLISH 0x09
#define LANG_JAPANESE 0x11
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_ENGLISH_US 0x01
#define MAKELCID(lgid, srtid) ((DWORD)((((DWORD)((WORD)(srtid))) << 16) | ((DWORD)((WORD)(lgid)))))
#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SYSTEM_DEFAULT 0x0800

#define UNREFERENCED_PARAMETER(P) (void)(P)
// Needs a real array; an array parameter has decayed to a pointer, so the result would be the
// pointer size divided by the element size.
#define ARRAYSIZE(a) (sizeof(a) / sizeof((a)[0]))
#define _countof(a) (sizeof(a) / sizeof((a)[0]))
