// Basic Windows types of the LLP64 data model: DWORD, LONG and BOOL are 32-bit, `long` is never used.
#pragma once
#include "basetsd.h"

#ifndef WINAPI
#define WINAPI
#define CALLBACK
#define APIENTRY
#define WINAPIV
#define STDMETHODCALLTYPE
#define __stdcall
#define __cdecl
#endif

#define WINPLAT_EXPORT __attribute__((visibility("default")))
#ifdef __cplusplus
#define WINPLAT_EXTERN_C extern "C"
#else
#define WINPLAT_EXTERN_C
#endif
// Every platform function: C linkage, visible from libwinplat.so.
#define WINBASEAPI WINPLAT_EXTERN_C WINPLAT_EXPORT
// Exported entry points of the system's own modules (DLL exports, DllMain, Drv*).
#define DLLEXPORT WINPLAT_EXTERN_C WINPLAT_EXPORT

// Fixed-width types are used because `long` has 64 bits on LP64 systems and would break the record
// layouts.
typedef uint32_t DWORD;
typedef int BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef float FLOAT;
typedef int INT;
typedef unsigned int UINT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef char CHAR;
typedef unsigned char UCHAR;
typedef BOOL* PBOOL, *LPBOOL;
typedef BYTE* PBYTE, *LPBYTE;
typedef WORD* PWORD, *LPWORD;
typedef DWORD* PDWORD, *LPDWORD;
typedef LONG* PLONG, *LPLONG;
typedef ULONG* PULONG;
typedef INT* PINT, *LPINT;
typedef UINT* PUINT;
typedef void* PVOID, *LPVOID;
typedef const void* LPCVOID;
typedef FLOAT* PFLOAT;

typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef NULL
#define NULL nullptr
#endif
#define MAX_PATH 260

#define MAKEWORD(a, b) ((WORD)(((BYTE)((DWORD_PTR)(a) & 0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b) & 0xff))) << 8))
// The high part is widened to DWORD before the shift, so a set top bit does not overflow a signed
// int. MAKELONG(1, 0xFFFF) builds 0xFFFF0001, which as a LONG is -65535.
#define MAKELONG(a, b) ((LONG)(((WORD)((DWORD_PTR)(a) & 0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b) & 0xffff))) << 16))
#define LOWORD(l) ((WORD)((DWORD_PTR)(l) & 0xffff))
// The result is unsigned. A packed coordinate of -1 comes out as 65535, so signed values need a
// cast to SHORT first.
#define HIWORD(l) ((WORD)(((DWORD_PTR)(l) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w) & 0xff))
#define HIBYTE(w) ((BYTE)(((DWORD_PTR)(w) >> 8) & 0xff))

// Gives each handle kind its own struct pointer type, so passing an HWND where an HDC is expected
// does not compile. The struct is only a tag; a handle is not meant to be dereferenced.
#define DECLARE_HANDLE(name) struct name##__ { int unused; }; typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HRSRC);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HPALETTE);
DECLARE_HANDLE(HGLRC);
DECLARE_HANDLE(HMONITOR);
DECLARE_HANDLE(HDESK);
DECLARE_HANDLE(HWINSTA);
DECLARE_HANDLE(HKL);
typedef HICON HCURSOR;
// Untyped, so HBRUSH, HFONT, HBITMAP and the like convert to it without a cast; going back needs
// one in C++.
typedef void* HGDIOBJ;
typedef void* HGLOBAL;
typedef void* HLOCAL;
typedef int HFILE;

typedef INT_PTR (*FARPROC)();
typedef INT_PTR (*NEARPROC)();
typedef INT_PTR (*PROC)();

// Two DWORDs need only 4-byte alignment, so combine the halves by shifting rather than by casting
// to a 64-bit pointer.
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

typedef struct tagRECT {
  LONG left, top, right, bottom;
} RECT, *PRECT, *LPRECT;
typedef const RECT* LPCRECT;
typedef struct tagPOINT {
  LONG x, y;
} POINT, *PPOINT, *LPPOINT;
typedef struct tagSIZE {
  LONG cx, cy;
} SIZE, *PSIZE, *LPSIZE;
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8);
