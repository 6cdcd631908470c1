#include "driver/ui/utility_loading.h"

#include <winspool.h>

#include <string>

namespace {

constexpr DWORD kDriverDirectoryChars = 260;

}  // namespace

HMODULE LoadOptionUiUtility() {
  WCHAR folder[kDriverDirectoryChars] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    folder[0] = 0;
  folder[kDriverDirectoryChars - 1] = 0;
  std::u16string path;
  if (folder[0]) path.append(folder).append(u"\\3\\");
  path.append(kUtilityLibraryName);
  return LoadLibraryW(path.c_str());
}

void FreeOptionUiUtility(HMODULE module) {
  if (module) FreeLibrary(module);
}
