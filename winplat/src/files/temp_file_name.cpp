// GetTempFileNameW: "<path>\<prefix><hex>.TMP", created when the caller leaves the number to us.
#include <unistd.h>

#include <atomic>

#include "base/api_edge.h"
#include "base/clock.h"
#include "base/utf16.h"
#include "files/api_edge.h"

using namespace winplat::files;

namespace {

constexpr size_t kMaxFolderLength = MAX_PATH - 14;  // room for "\ppp" + four hex digits + ".TMP" + NUL

std::u16string temp_name(std::u16string_view folder, std::u16string_view prefix, UINT number) {
  std::u16string name(folder);
  if (!name.empty() && name.back() != u'\\' && name.back() != u'/') name += u'\\';
  name += prefix.substr(0, 3);
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string hex;
  for (UINT n = number & 0xFFFF; n; n >>= 4) hex.insert(hex.begin(), kHex[n & 0xF]);
  return name + (hex.empty() ? u"0" : hex) + u".TMP";
}

// Numbers start at a point that differs between processes and calls, and move on while names are taken.
UINT first_number() {
  static std::atomic<UINT> counter{0};
  UINT seed = static_cast<UINT>(winplat::clock::tick_ms()) ^ (static_cast<UINT>(::getpid()) << 4);
  UINT n = (seed + counter++ * 7) & 0xFFFF;
  return n ? n : 1;
}

UINT create_unique(std::u16string_view folder, std::u16string_view prefix, LPWSTR out) {
  UINT n = first_number();
  for (unsigned tries = 0; tries < 0xFFFF; ++tries, n = (n % 0xFFFF) + 1) {
    std::u16string name = temp_name(folder, prefix, n);
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      std::copy(name.begin(), name.end(), out);
      out[name.size()] = 0;
      SetLastError(ERROR_SUCCESS);
      return n;
    }
    DWORD err = GetLastError();
    if (err == ERROR_PATH_NOT_FOUND || err == ERROR_FILE_NOT_FOUND) return fail(UINT{0}, ERROR_DIRECTORY);
    // Refused for a name nothing holds: the folder does not let the caller add files.
    if (err == ERROR_ACCESS_DENIED && GetFileAttributesW(name.c_str()) == INVALID_FILE_ATTRIBUTES)
      return fail(UINT{0}, err);
    if (err != ERROR_FILE_EXISTS && err != ERROR_ALREADY_EXISTS && err != ERROR_ACCESS_DENIED &&
        err != ERROR_SHARING_VIOLATION)
      return fail(UINT{0}, err);
  }
  return fail(UINT{0}, ERROR_FILE_EXISTS);
}

}  // namespace

WINBASEAPI UINT WINAPI GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  return winplat::edge::call("GetTempFileNameW", UINT{0}, [&]() -> UINT {
    if (!lpPathName || !lpTempFileName) return fail(UINT{0}, ERROR_INVALID_PARAMETER);
    std::u16string_view folder = winplat::wview(lpPathName);
    if (folder.size() > kMaxFolderLength) return fail(UINT{0}, ERROR_BUFFER_OVERFLOW);
    std::u16string_view prefix = winplat::wview(lpPrefixString);
    if (uUnique == 0) return create_unique(folder, prefix, lpTempFileName);
    std::u16string name = temp_name(folder, prefix, uUnique);
    std::copy(name.begin(), name.end(), lpTempFileName);
    lpTempFileName[name.size()] = 0;
    return uUnique;
  });
}
