#include "driver/ui/utility_loading.h"

#include <winspool.h>

#include <string>

namespace {

constexpr DWORD kDriverDirectoryChars = 260;

}  // namespace

HMODULE LoadOptionUiUtility() {
  WCHAR folder[kDriverDirectoryChars] = {};
  DWORD needed = 0;
  // Without the driver's own folder the library is not loaded: a bare name would let the search order of
  // the calling process pick whatever file of that name it finds first.
  if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
    return nullptr;
  folder[kDriverDirectoryChars - 1] = 0;
  if (!folder[0]) return nullptr;
  std::u16string path;
  path.append(folder).append(u"\\3\\").append(kUtilityLibraryName);
  return LoadLibraryW(path.c_str());
}

void FreeOptionUiUtility(HMODULE module) {
  if (module) FreeLibrary(module);
}
