#include <string>
#include <string_view>

#include <windows.h>
#include <lm.h>

#include "driver/common/spool_directory.h"
#include "driver/common/string_helpers.h"

namespace {

constexpr DWORD kClusterServerTypes = SV_TYPE_CLUSTER_NT | SV_TYPE_CLUSTER_VS_NT;

// The server part of a printer name: "\\server" of "\\server\printer", the whole name without a
// further backslash.
std::u16string ServerPart(LPCWSTR printerName) {
  std::u16string_view name(printerName);
  if (!BeginsWithDoubleBackslash(printerName)) return std::u16string(name);
  return std::u16string(name.substr(0, name.find(u'\\', 2)));
}

}  // namespace

int IsClusterServer(LPCWSTR printerName) {
  if (printerName && printerName[0] == u'\\' && printerName[1] != u'\\') return 0;
  std::u16string server = printerName ? ServerPart(printerName) : std::u16string();
  LPBYTE info = nullptr;
  NET_API_STATUS rc = NetServerGetInfo(printerName ? server.data() : nullptr, 101, &info);
  bool cluster = rc == NERR_Success && info &&
                 (reinterpret_cast<const SERVER_INFO_101*>(info)->sv101_type & kClusterServerTypes) != 0;
  if (info) NetApiBufferFree(info);
  return cluster ? 1 : 0;
}

int GetPrinterSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size) {
  if (IsClusterServer(printerName)) return GetClusterSpoolDirectory(printerName, buffer, size);
  return GetSpoolDirectory(printerName, buffer, size);
}
