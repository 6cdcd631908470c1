#include <algorithm>

#include "common/scoped_handles.h"
#include "driver/common/print_log.h"
#include "driver/common/string_helpers.h"

namespace {

// The value name of a driver's "-temp" flag, at most 259 characters.
constexpr int kTempNameChars = MAX_PATH;

ScopedKey OpenPrintLogKey(REGSAM access) {
  WCHAR path[kPrintLogPathChars];
  GetPrintLogKeyPath(path);
  ScopedKey key;
  OpenKey(HKEY_LOCAL_MACHINE, path, access, key);
  return key;
}

int ReadDword(LPCWSTR name, DWORD* out) {
  ScopedKey key = OpenPrintLogKey(KEY_QUERY_VALUE);
  if (!key.get() || !name || !out) return 0;
  DWORD type = 0, value = 0, size = sizeof(value);
  if (RegQueryValueExW(key.get(), name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof(value))
    return 0;
  *out = value;
  return 1;
}

int WriteValue(LPCWSTR name, DWORD type, const void* data, DWORD size) {
  ScopedKey key = OpenPrintLogKey(KEY_ALL_ACCESS);
  if (!key.get() || !name) return 0;
  return RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
}

int DeleteValue(LPCWSTR name) {
  ScopedKey key = OpenPrintLogKey(KEY_ALL_ACCESS);
  if (!key.get() || !name) return 0;
  return RegDeleteValueW(key.get(), name) == ERROR_SUCCESS;
}

// driverName followed by "-temp"; empty when it does not fit.
void TempName(LPCWSTR driverName, WCHAR out[kTempNameChars]) {
  out[0] = 0;
  if (!driverName || WideLength(driverName) + WideLength(kTempFlagSuffix) >= kTempNameChars) return;
  CopyString(out, kTempNameChars, driverName);
  AppendString(out, kTempNameChars, kTempFlagSuffix);
}

}  // namespace

void GetPrintLogKeyPath(WCHAR out[kPrintLogPathChars]) {
  FormatStringW(out, kPrintLogPathChars, u"%s\\%s\\%s", kMakerKey, kProductKey, kPrintLogKey);
}

int ReadInstallationId(LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return 0;
  buffer[0] = 0;
  ScopedKey key = OpenPrintLogKey(KEY_QUERY_VALUE);
  if (!key.get()) return 0;
  DWORD type = 0, size = static_cast<DWORD>(chars) * sizeof(WCHAR);
  if (RegQueryValueExW(key.get(), kInstallationIdValue, nullptr, &type, reinterpret_cast<LPBYTE>(buffer), &size) !=
          ERROR_SUCCESS ||
      type != REG_SZ) {
    buffer[0] = 0;
    return 0;
  }
  // A stored text need not carry its terminator.
  buffer[std::min<DWORD>(size / sizeof(WCHAR), static_cast<DWORD>(chars) - 1)] = 0;
  return 1;
}

int WriteInstallationId(LPCWSTR text) {
  if (!text) return 0;
  return WriteValue(kInstallationIdValue, REG_SZ, text, static_cast<DWORD>(WideLength(text) + 1) * sizeof(WCHAR));
}

int ReadPrintLogValue(LPCWSTR driverName, DWORD* out) { return ReadDword(driverName, out); }

int WritePrintLogValue(LPCWSTR driverName, DWORD value) {
  return WriteValue(driverName, REG_DWORD, &value, sizeof(value));
}

int DeletePrintLogValue(LPCWSTR driverName) { return DeleteValue(driverName); }

int ReadPrintLogTempValue(LPCWSTR driverName, DWORD* out) {
  WCHAR name[kTempNameChars];
  TempName(driverName, name);
  return name[0] && ReadDword(name, out);
}

int WritePrintLogTempValue(LPCWSTR driverName, DWORD value) {
  WCHAR name[kTempNameChars];
  TempName(driverName, name);
  return name[0] && WriteValue(name, REG_DWORD, &value, sizeof(value));
}

int DeletePrintLogTempValue(LPCWSTR driverName) {
  WCHAR name[kTempNameChars];
  TempName(driverName, name);
  return name[0] && DeleteValue(name);
}
