#include <string>
#include <string_view>

#include <windows.h>

#include "common/scoped_handles.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/spool_directory.h"
#include "driver/common/string_helpers.h"

namespace {

// The cluster API, bound by name from the cluster library when the machine has one.
DECLARE_HANDLE(HCLUSTER);
DECLARE_HANDLE(HCLUSENUM);
DECLARE_HANDLE(HRESOURCE);
constexpr DWORD kClusterEnumResource = 0x4;
constexpr DWORD kResourceNameChars = MAX_PATH;

struct ClusterApi {
  HCLUSTER(WINAPI* OpenCluster)(LPCWSTR);
  BOOL(WINAPI* CloseCluster)(HCLUSTER);
  HCLUSENUM(WINAPI* ClusterOpenEnum)(HCLUSTER, DWORD);
  DWORD(WINAPI* ClusterEnum)(HCLUSENUM, DWORD, LPDWORD, LPWSTR, LPDWORD);
  DWORD(WINAPI* ClusterCloseEnum)(HCLUSENUM);
  LONG(WINAPI* ClusterRegOpenKey)(HKEY, LPCWSTR, REGSAM, PHKEY);
  LONG(WINAPI* ClusterRegQueryValue)(HKEY, LPCWSTR, LPDWORD, LPBYTE, LPDWORD);
  LONG(WINAPI* ClusterRegCloseKey)(HKEY);
  HRESOURCE(WINAPI* OpenClusterResource)(HCLUSTER, LPCWSTR);
  HKEY(WINAPI* GetClusterResourceKey)(HRESOURCE, REGSAM);
  BOOL(WINAPI* CloseClusterResource)(HRESOURCE);
};

template <class F>
bool Bind(HMODULE module, const char* name, F& f) {
  // Through the generic function type: the export has the signature the cluster API documents.
  f = reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
  return f != nullptr;
}

bool BindClusterApi(HMODULE module, ClusterApi& api) {
  return Bind(module, "OpenCluster", api.OpenCluster) && Bind(module, "CloseCluster", api.CloseCluster) &&
         Bind(module, "ClusterOpenEnum", api.ClusterOpenEnum) && Bind(module, "ClusterEnum", api.ClusterEnum) &&
         Bind(module, "ClusterCloseEnum", api.ClusterCloseEnum) &&
         Bind(module, "ClusterRegOpenKey", api.ClusterRegOpenKey) &&
         Bind(module, "ClusterRegQueryValue", api.ClusterRegQueryValue) &&
         Bind(module, "ClusterRegCloseKey", api.ClusterRegCloseKey) &&
         Bind(module, "OpenClusterResource", api.OpenClusterResource) &&
         Bind(module, "GetClusterResourceKey", api.GetClusterResourceKey) &&
         Bind(module, "CloseClusterResource", api.CloseClusterResource);
}

// "\\cluster\printer": the cluster's name and the printer's key name.
bool SplitClusterPrinter(LPCWSTR printerName, std::u16string& cluster, std::u16string& printer) {
  if (!BeginsWithDoubleBackslash(printerName)) return false;
  std::u16string_view rest(printerName + 2);
  size_t slash = rest.find(u'\\');
  if (slash == std::u16string_view::npos || slash == 0) return false;
  cluster = rest.substr(0, slash);
  printer = rest.substr(rest.rfind(u'\\') + 1);
  return !printer.empty();
}

// Reads a text value through the cluster registry; true when the buffer holds text.
bool ReadClusterText(const ClusterApi& api, HKEY key, LPCWSTR name, LPWSTR buffer, DWORD bytes, DWORD* size) {
  DWORD type = 0, cb = bytes - sizeof(WCHAR);
  LONG rc = api.ClusterRegQueryValue(key, name, &type, reinterpret_cast<LPBYTE>(buffer), &cb);
  if (rc == ERROR_SUCCESS && buffer[0] != 0) {
    *size = cb;
    return true;
  }
  ZeroBytes(buffer, bytes);
  if (rc == ERROR_MORE_DATA && *size == 0) *size = cb;
  return false;
}

using ClusterKey = ScopedBound<HKEY, LONG>;

// Opens a cluster registry key into `key`; false (and `key` empty) when it cannot be opened.
bool OpenClusterKey(const ClusterApi& api, HKEY parent, LPCWSTR path, ClusterKey& key) {
  HKEY opened = nullptr;
  if (api.ClusterRegOpenKey(parent, path, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  *key.put() = opened;
  return true;
}

// The printers key of the first resource that has one: the print spooler resource.
bool FindSpoolerPrintersKey(const ClusterApi& api, HCLUSTER cluster, ClusterKey& printers) {
  ScopedBound<HCLUSENUM, DWORD> resources(api.ClusterCloseEnum, api.ClusterOpenEnum(cluster, kClusterEnumResource));
  if (!resources) return false;
  for (DWORD i = 0; !printers; ++i) {
    WCHAR name[kResourceNameChars] = {};
    DWORD type = 0, chars = kResourceNameChars;
    if (api.ClusterEnum(resources.get(), i, &type, name, &chars) != ERROR_SUCCESS) break;
    ScopedBound<HRESOURCE, BOOL> resource(api.CloseClusterResource, api.OpenClusterResource(cluster, name));
    if (!resource) continue;
    ClusterKey resourceKey(api.ClusterRegCloseKey, api.GetClusterResourceKey(resource.get(), KEY_READ));
    if (resourceKey) OpenClusterKey(api, resourceKey.get(), u"Parameters\\Printers", printers);
  }
  return static_cast<bool>(printers);
}

bool ReadFromCluster(const ClusterApi& api, const std::u16string& clusterName, const std::u16string& printerName,
                     LPWSTR buffer, DWORD bytes, DWORD* size) {
  ScopedBound<HCLUSTER, BOOL> cluster(api.CloseCluster, api.OpenCluster(clusterName.c_str()));
  if (!cluster) return false;
  ClusterKey printers(api.ClusterRegCloseKey);
  if (!FindSpoolerPrintersKey(api, cluster.get(), printers)) return false;
  bool found = false;
  ClusterKey printer(api.ClusterRegCloseKey);
  if (OpenClusterKey(api, printers.get(), printerName.c_str(), printer))
    found = ReadClusterText(api, printer.get(), u"SpoolDirectory", buffer, bytes, size);
  if (!found) found = ReadClusterText(api, printers.get(), u"DefaultSpoolDirectory", buffer, bytes, size);
  return found;
}

}  // namespace

int GetClusterSpoolDirectory(LPCWSTR printerName, LPWSTR buffer, DWORD* size) {
  std::u16string clusterName, printerKey;
  if (!buffer || !size || *size < 2 * sizeof(WCHAR) || !SplitClusterPrinter(printerName, clusterName, printerKey)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD bytes = *size;
  ZeroBytes(buffer, bytes);
  *size = 0;
  ScopedLibrary module(LoadLibraryW(u"Clusapi.dll"));
  if (!module) return 0;
  ClusterApi api{};
  if (!BindClusterApi(module.get(), api)) return 0;
  if (ReadFromCluster(api, clusterName, printerKey, buffer, bytes, size)) return 1;
  *size = bytes;
  return GetSpoolDirectory(nullptr, buffer, size);
}
