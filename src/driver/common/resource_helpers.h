// Libraries and resources of the driver common library.
#pragma once
#include <windows.h>
#include <wingdi.h>

// Loads a library by file name; a handle value of 32 or less counts as failure (nullptr).
HMODULE LoadLibraryByName(LPCWSTR fileName);
int FreeLibraryHandle(HMODULE module);  // 1
// A string-table text into buffer (chars characters). The length.
int LoadStringText(HMODULE module, UINT id, LPWSTR buffer, int chars);
// Finds a resource by name and type, fails when its size is 0, loads it and reports its size.
// Bitmaps and icon groups are found by 16-bit ids.
HGLOBAL FindAndLoadResource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size);
int FreeResourceHandle(HGLOBAL resource);
void* LockResourceHandle(HGLOBAL resource);
// An icon or a bitmap of module by its 16-bit resource id; nullptr when it has none.
HICON LoadIconById(HMODULE module, WORD id);
HBITMAP LoadBitmapById(HMODULE module, WORD id);
// Releases a bitmap or other drawing object: 1 when it was one.
int DeleteDrawingObject(HGDIOBJ object);
