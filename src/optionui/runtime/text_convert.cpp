// Text conversion between the ANSI code page and UTF-16 for the A forms of the API. The copies come
// from the C run-time heap, so any module of the process can free() them.
#include <cstdlib>

#include "optionui/runtime/ou_core.h"

namespace {

template <typename T>
T* AllocateText(int chars) {
  auto* p = static_cast<T*>(std::calloc(static_cast<size_t>(chars) + 1, sizeof(T)));
  if (!p) CouSetLastError(OU_ERR_NO_MEMORY);
  return p;
}

}  // namespace

DLLEXPORT LPWSTR WINAPI CouA2W(LPCSTR text) {
  if (!text) text = "";
  int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (needed < 0) needed = 0;
  LPWSTR copy = AllocateText<WCHAR>(needed);
  if (!copy) return nullptr;
  int n = needed ? MultiByteToWideChar(CP_ACP, 0, text, -1, copy, needed) : 0;
  copy[n > 0 ? n : 0] = 0;
  return copy;
}

DLLEXPORT LPSTR WINAPI CouW2A(LPCWSTR text) {
  if (!text) text = u"";
  int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed < 0) needed = 0;
  LPSTR copy = AllocateText<CHAR>(needed);
  if (!copy) return nullptr;
  int n = needed ? WideCharToMultiByte(CP_ACP, 0, text, -1, copy, needed, nullptr, nullptr) : 0;
  copy[n > 0 ? n : 0] = 0;
  return copy;
}
