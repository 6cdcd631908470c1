#include <windows.h>

#include "driver/common/resource_helpers.h"

namespace {

// Handles of 32 and below are the error codes of 16-bit loaders.
constexpr UINT_PTR kLowestModule = 32;

bool TakesSixteenBitIds(LPCWSTR type) { return type == RT_BITMAP || type == RT_GROUP_ICON; }

LPCWSTR SixteenBit(LPCWSTR id) { return MAKEINTRESOURCEW(LOWORD(reinterpret_cast<UINT_PTR>(id))); }

}  // namespace

HMODULE LoadLibraryByName(LPCWSTR fileName) {
  HMODULE module = LoadLibraryW(fileName);
  return reinterpret_cast<UINT_PTR>(module) <= kLowestModule ? nullptr : module;
}

int FreeLibraryHandle(HMODULE module) {
  if (module) FreeLibrary(module);
  return 1;
}

int LoadStringText(HMODULE module, UINT id, LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  int n = LoadStringW(module, id, buffer, chars);
  if (n <= 0) buffer[0] = 0;
  return n > 0 ? n : 0;
}

HGLOBAL FindAndLoadResource(HMODULE module, LPCWSTR name, LPCWSTR type, DWORD* size) {
  if (size) *size = 0;
  if (TakesSixteenBitIds(type)) name = SixteenBit(name);
  HRSRC info = FindResourceW(module, name, type);
  if (!info) return nullptr;
  DWORD bytes = SizeofResource(module, info);
  if (bytes == 0) return nullptr;
  HGLOBAL resource = LoadResource(module, info);
  if (resource && size) *size = bytes;
  return resource;
}

int FreeResourceHandle(HGLOBAL resource) { return FreeResource(resource) ? 1 : 0; }

void* LockResourceHandle(HGLOBAL resource) { return LockResource(resource); }

HICON LoadIconById(HMODULE module, WORD id) { return LoadIconW(module, MAKEINTRESOURCEW(id)); }

HBITMAP LoadBitmapById(HMODULE module, WORD id) { return LoadBitmapW(module, MAKEINTRESOURCEW(id)); }

int DeleteDrawingObject(HGDIOBJ object) { return object && DeleteObject(object) ? 1 : 0; }
