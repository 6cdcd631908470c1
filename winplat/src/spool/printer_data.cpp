// GetPrinterData(Ex)W, SetPrinterData(Ex)W, DeletePrinterData(Ex)W, EnumPrinterDataW. A printer's data
// lives in subkeys of its key; the forms without Ex use "PrinterDriverData". They return the error code.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/printer_handles.h"
#include "spool/server_data.h"
#include "spool/spool_call.h"

namespace winplat::spool {

using registry::RegKey;

namespace {

bool bad_key(LPCWSTR key) { return !key || !*key; }

LSTATUS open_data_key(const PrinterHandle& h, LPCWSTR key, RegKey& out, REGSAM access) {
  return RegKey::open(HKEY_LOCAL_MACHINE, printer_key_path(h.printer) + u"\\" + std::u16string(wview(key)), out, access);
}

DWORD get_data(HANDLE hPrinter, LPCWSTR key, LPCWSTR value, LPDWORD pType, LPBYTE pData, DWORD nSize,
               LPDWORD pcbNeeded) {
  auto h = find_handle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!pcbNeeded) return RPC_X_NULL_REF_POINTER;
  if (!value) return ERROR_INVALID_PARAMETER;
  if (h->kind == PrinterHandle::Kind::Server) return get_server_data(wview(value), pType, pData, nSize, pcbNeeded);
  if (bad_key(key)) return ERROR_INVALID_PARAMETER;
  if (!printer_exists(h->printer)) return ERROR_PRINTER_DELETED;
  RegKey data;
  if (LSTATUS rc = open_data_key(*h, key, data, KEY_READ); rc != ERROR_SUCCESS) return DWORD(rc);
  auto v = data.value(wview(value));
  if (!v) return ERROR_FILE_NOT_FOUND;
  return copy_value_out(v->type, v->data.data(), v->data.size(), pType, pData, nSize, pcbNeeded);
}

DWORD set_data(HANDLE hPrinter, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE pData, DWORD cbData) {
  auto h = find_handle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!value || (!pData && cbData)) return ERROR_INVALID_PARAMETER;
  if (h->kind == PrinterHandle::Kind::Server) return set_server_data(*h, wview(value), type, pData, cbData);
  if (bad_key(key)) return ERROR_INVALID_PARAMETER;
  if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (!printer_exists(h->printer)) return ERROR_PRINTER_DELETED;
  RegKey data;
  std::u16string path = printer_key_path(h->printer) + u"\\" + std::u16string(wview(key));
  if (LSTATUS rc = RegKey::create(HKEY_LOCAL_MACHINE, path, data); rc != ERROR_SUCCESS) return DWORD(rc);
  return DWORD(data.set(wview(value), type, pData, cbData));
}

DWORD delete_data(HANDLE hPrinter, LPCWSTR key, LPCWSTR value) {
  auto h = printer_handle(hPrinter);
  if (!h) return ERROR_INVALID_HANDLE;
  if (!value || bad_key(key)) return ERROR_INVALID_PARAMETER;
  if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  RegKey data;
  if (LSTATUS rc = open_data_key(*h, key, data, KEY_ALL_ACCESS); rc != ERROR_SUCCESS) return DWORD(rc);
  return DWORD(data.remove_value(wview(value)));
}

// Both buffer sizes 0: the sizes of the largest name and value, to allocate once for the whole walk.
DWORD enum_sizes(const RegKey& data, LPDWORD pcbValueName, LPDWORD pcbData) {
  DWORD max_name = 0, max_data = 0;
  LSTATUS rc = RegQueryInfoKeyW(data.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &max_name,
                                &max_data, nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return DWORD(rc);
  *pcbValueName = (max_name + 1) * sizeof(WCHAR);
  *pcbData = max_data;
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                             LPDWORD pcbNeeded) {
  return winplat::edge::status("GetPrinterDataW", kInternalError, [&] {
    return get_data(hPrinter, u"PrinterDriverData", pValueName, pType, pData, nSize, pcbNeeded);
  });
}

DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                               DWORD nSize, LPDWORD pcbNeeded) {
  return winplat::edge::status("GetPrinterDataExW", kInternalError, [&] {
    return get_data(hPrinter, pKeyName, pValueName, pType, pData, nSize, pcbNeeded);
  });
}

DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type, LPBYTE pData, DWORD cbData) {
  return winplat::edge::status("SetPrinterDataW", kInternalError, [&] {
    return set_data(hPrinter, u"PrinterDriverData", pValueName, Type, pData, cbData);
  });
}

DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, LPBYTE pData,
                               DWORD cbData) {
  return winplat::edge::status("SetPrinterDataExW", kInternalError,
                               [&] { return set_data(hPrinter, pKeyName, pValueName, Type, pData, cbData); });
}

DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName) {
  return winplat::edge::status("DeletePrinterDataW", kInternalError,
                               [&] { return delete_data(hPrinter, u"PrinterDriverData", pValueName); });
}

DWORD WINAPI DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName) {
  return winplat::edge::status("DeletePrinterDataExW", kInternalError,
                               [&] { return delete_data(hPrinter, pKeyName, pValueName); });
}

DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                              LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData) {
  return winplat::edge::status("EnumPrinterDataW", kInternalError, [&]() -> DWORD {
    auto h = printer_handle(hPrinter);
    if (!h) return ERROR_INVALID_HANDLE;
    if (!pcbValueName || !pcbData) return RPC_X_NULL_REF_POINTER;
    RegKey data;
    if (LSTATUS rc = open_data_key(*h, u"PrinterDriverData", data, KEY_READ); rc != ERROR_SUCCESS) return DWORD(rc);
    if (cbValueName == 0 && cbData == 0) return enum_sizes(data, pcbValueName, pcbData);
    DWORD chars = cbValueName / sizeof(WCHAR);
    DWORD size = pData ? cbData : 0;
    LSTATUS rc = RegEnumValueW(data.get(), dwIndex, pValueName, &chars, nullptr, pType, pData, &size);
    if (rc == ERROR_SUCCESS) *pcbValueName = (chars + 1) * sizeof(WCHAR);
    *pcbData = size;
    return DWORD(rc);
  });
}
