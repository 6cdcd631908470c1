#include <string>
#include <string_view>

#include <windows.h>

#include "common/scoped_handles.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/spool_directory.h"
#include "driver/common/string_helpers.h"

namespace {

constexpr WCHAR kPrintersKey[] = u"System\\CurrentControlSet\\Control\\Print\\Printers";

// The key for reading; empty when the parent is or the key cannot be opened.
ScopedKey OpenForReading(HKEY parent, LPCWSTR path) {
  ScopedKey key;
  if (parent) OpenKey(parent, path, KEY_READ, key);
  return key;
}

// The printer's key name: the name after its last backslash; none for a bare server ("\\server").
std::u16string_view PrinterKeyName(LPCWSTR printerName) {
  if (!printerName) return {};
  std::u16string_view name(printerName);
  size_t slash = name.rfind(u'\\');
  if (BeginsWithDoubleBackslash(printerName) && slash == 1) return {};
  return slash == std::u16string_view::npos ? name : name.substr(slash + 1);
}

struct Found {
  bool text = false;     // the buffer holds the value
  bool sized = false;    // the value exists: its size in bytes below
  DWORD size = 0;
};

// Reads a text value, leaving room for a terminator the registry need not have stored.
Found ReadText(HKEY key, LPCWSTR value, LPWSTR buffer, DWORD bytes) {
  Found found;
  if (!key || bytes < 2 * sizeof(WCHAR)) return found;
  DWORD type = 0, size = bytes - sizeof(WCHAR);
  LSTATUS rc = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size);
  if (rc == ERROR_SUCCESS && buffer[0] != 0) {
    found.text = true;
  } else if (rc != ERROR_MORE_DATA) {
    ZeroBytes(buffer, bytes);
    return found;
  }
  if (!found.text) ZeroBytes(buffer, bytes);
  found.sized = true;
  found.size = size;
  return found;
}

// The temporary folder without its trailing backslash; the size counts the backslash.
Found ReadTempFolder(LPWSTR buffer, DWORD bytes) {
  Found found;
  DWORD chars = bytes / sizeof(WCHAR);
  DWORD n = GetTempPathW(chars, buffer);
  if (n == 0) return found;
  found.sized = true;
  found.size = n * sizeof(WCHAR);
  if (n >= chars) {  // too small: the platform answered the size it needs
    ZeroBytes(buffer, bytes);
    return found;
  }
  if (buffer[n - 1] == u'\\') buffer[n - 1] = 0;
  found.text = buffer[0] != 0;
  return found;
}

}  // namespace

int GetSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size) {
  if (!buffer || !size || *size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD bytes = *size;
  ZeroBytes(buffer, bytes);
  *size = 0;
  bool reported = false;
  ScopedKey printers = OpenForReading(HKEY_LOCAL_MACHINE, kPrintersKey);
  std::u16string keyName(PrinterKeyName(printerName));
  if (!keyName.empty()) {
    ScopedKey printer = OpenForReading(printers.get(), keyName.c_str());
    Found own = ReadText(printer.get(), u"SpoolDirectory", buffer, bytes);
    if (own.sized) {
      *size = own.size;
      reported = true;
    }
    if (own.text) return 1;
  }
  Found shared = ReadText(printers.get(), u"DefaultSpoolDirectory", buffer, bytes);
  if (shared.text) {
    *size = shared.size;
    return 1;
  }
  if (shared.sized && !reported) {
    *size = shared.size;
    reported = true;
  }
  Found temp = ReadTempFolder(buffer, bytes);
  if (temp.text || (temp.sized && !reported)) *size = temp.size;
  return temp.text ? 1 : 0;
}
