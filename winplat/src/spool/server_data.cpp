#include "spool/server_data.h"

#include <winspool.h>

#include <cstring>
#include <optional>
#include <string>

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/spool_names.h"

namespace winplat::spool {

using registry::RegKey;

namespace {

struct ServerValue {
  DWORD type;
  std::u16string text;
  DWORD number = 0;
};

std::u16string spool_directory() {
  auto key = RegKey::open(HKEY_LOCAL_MACHINE, kPrintersKey);
  return key ? key->text(u"DefaultSpoolDirectory", kDefaultSpoolDirectory) : std::u16string(kDefaultSpoolDirectory);
}

std::optional<ServerValue> server_value(std::u16string_view name) {
  if (equal_nocase(name, SPLREG_DEFAULT_SPOOL_DIRECTORY)) return ServerValue{REG_SZ, spool_directory()};
  if (equal_nocase(name, SPLREG_ARCHITECTURE)) return ServerValue{REG_SZ, std::u16string(local_environment().name)};
  if (equal_nocase(name, SPLREG_DNS_MACHINE_NAME)) return ServerValue{REG_SZ, computer_name()};
  if (equal_nocase(name, SPLREG_MAJOR_VERSION)) return ServerValue{REG_DWORD, {}, kDriverVersion};
  return std::nullopt;
}

}  // namespace

DWORD copy_value_out(DWORD type, const void* bytes, size_t size, LPDWORD pType, LPBYTE pData, DWORD nSize,
                     LPDWORD pcbNeeded) {
  if (pType) *pType = type;
  *pcbNeeded = DWORD(size);
  if (!pData) nSize = 0;
  if (size > nSize) return ERROR_MORE_DATA;
  if (size) std::memcpy(pData, bytes, size);
  return ERROR_SUCCESS;
}

DWORD get_server_data(std::u16string_view name, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded) {
  auto v = server_value(name);
  if (!v) return ERROR_INVALID_PARAMETER;
  if (v->type == REG_DWORD) return copy_value_out(REG_DWORD, &v->number, sizeof v->number, pType, pData, nSize, pcbNeeded);
  return copy_value_out(v->type, v->text.c_str(), (v->text.size() + 1) * sizeof(WCHAR), pType, pData, nSize, pcbNeeded);
}

DWORD set_server_data(const PrinterHandle& h, std::u16string_view name, DWORD type, const BYTE* data, DWORD size) {
  if (!(h.access & SERVER_ACCESS_ADMINISTER)) return ERROR_ACCESS_DENIED;
  if (!equal_nocase(name, SPLREG_DEFAULT_SPOOL_DIRECTORY)) return ERROR_INVALID_PARAMETER;
  if (type != REG_SZ || !data || size < sizeof(WCHAR)) return ERROR_INVALID_PARAMETER;
  RegKey key;
  if (LSTATUS rc = RegKey::open(HKEY_LOCAL_MACHINE, kPrintersKey, key, KEY_ALL_ACCESS); rc != ERROR_SUCCESS) return DWORD(rc);
  return DWORD(key.set(u"DefaultSpoolDirectory", REG_SZ, data, size));
}

}  // namespace winplat::spool
