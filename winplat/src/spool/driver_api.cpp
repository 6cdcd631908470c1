// AddPrinterDriver(Ex)W, DeletePrinterDriver(Ex)W, EnumPrinterDriversW, GetPrinterDriverW,
// GetPrinterDriverDirectoryW, GetPrintProcessorDirectoryW.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "base/api_edge.h"
#include "base/multi_sz.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/driver_files.h"
#include "spool/driver_info.h"
#include "spool/printer_handles.h"
#include "spool/printer_store.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

BOOL add_driver(const DRIVER_INFO_3W& info, const Environment& env, DWORD flags) {
  if (!info.pName || !*info.pName || !info.pDriverPath || !info.pDataFile || !info.pConfigFile)
    return fail(ERROR_INVALID_PARAMETER);
  DriverRecord rec;
  rec.name = wview(info.pName);
  rec.env = env;
  rec.driver = file_name_of(wview(info.pDriverPath));
  rec.data_file = file_name_of(wview(info.pDataFile));
  rec.config_file = file_name_of(wview(info.pConfigFile));
  rec.help_file = file_name_of(wview(info.pHelpFile));
  for (auto& f : split_multi_sz(info.pDependentFiles)) rec.dependent_files.push_back(file_name_of(f));
  rec.monitor = wview(info.pMonitorName);
  rec.datatype = wview(info.pDefaultDataType);
  std::vector<std::u16string_view> given{wview(info.pDriverPath), wview(info.pDataFile), wview(info.pConfigFile)};
  if (info.pHelpFile && *info.pHelpFile) given.push_back(wview(info.pHelpFile));
  auto dependent = split_multi_sz(info.pDependentFiles);
  for (const auto& f : dependent) given.push_back(f);
  for (auto file : given)
    if (DWORD e = install_driver_file(env, file, flags)) return fail(e);
  LSTATUS rc = save_driver(rec);
  return rc == ERROR_SUCCESS ? TRUE : fail(DWORD(rc));
}

bool printer_uses(std::u16string_view driver) {
  for (const auto& name : printer_names())
    if (auto p = load_printer(name); p && equal_nocase(p->driver, driver)) return true;
  return false;
}

// Files of `rec` that another driver of the environment also names.
std::vector<std::u16string> shared_files(const DriverRecord& rec) {
  std::vector<std::u16string> shared;
  for (const auto& other : drivers_of(rec.env)) {
    if (equal_nocase(other.name, rec.name)) continue;
    for (const auto& f : driver_files(rec))
      for (const auto& g : driver_files(other))
        if (equal_nocase(f, g)) shared.push_back(f);
  }
  return shared;
}

BOOL delete_driver(const Environment& env, std::u16string_view name, DWORD flags, DWORD version) {
  auto rec = load_driver(env, name);
  if (!rec) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  if ((flags & DPD_DELETE_SPECIFIC_VERSION) && version != kDriverVersion) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
  if (env.name == local_environment().name && printer_uses(rec->name)) return fail(ERROR_PRINTER_DRIVER_IN_USE);
  auto shared = shared_files(*rec);
  if ((flags & DPD_DELETE_ALL_FILES) && !shared.empty()) return fail(ERROR_PRINTER_DRIVER_IN_USE);
  if (LSTATUS rc = remove_driver(env, rec->name); rc != ERROR_SUCCESS) return fail(DWORD(rc));
  if (flags & (DPD_DELETE_UNUSED_FILES | DPD_DELETE_ALL_FILES)) {
    for (const auto& f : driver_files(*rec)) {
      bool in_use = std::any_of(shared.begin(), shared.end(), [&](const auto& s) { return equal_nocase(s, f); });
      if (!in_use) delete_driver_file(env, f);
    }
  }
  return TRUE;
}

// A folder answer of the Get*Directory functions (level 1: the path), created on first use.
BOOL directory_answer(const std::u16string& dir, DWORD Level, LPBYTE buf, DWORD cb, LPDWORD needed) {
  if (!needed) return fail(RPC_X_NULL_REF_POINTER);
  if (Level != 1) return fail(ERROR_INVALID_LEVEL);
  if (auto host = paths::to_host(dir)) {
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
  }
  DWORD size = DWORD((dir.size() + 1) * sizeof(WCHAR));
  *needed = size;
  if (!buf || cb < size) return fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buf, dir.c_str(), size);
  return TRUE;
}

std::vector<Environment> environments_named(const WCHAR* env) {
  static constexpr std::u16string_view kAll[] = {u"Windows ARM64", u"Windows x64", u"Windows NT x86"};
  std::vector<Environment> out;
  if (equal_nocase(wview(env), u"all")) {
    for (auto name : kAll) out.push_back(*find_environment(std::u16string(name).c_str()));
  } else if (auto one = find_environment(env)) {
    out.push_back(*one);
  }
  return out;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI AddPrinterDriverExW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags) {
  return winplat::edge::call("AddPrinterDriverExW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (Level != 2 && Level != 3) return fail(ERROR_INVALID_LEVEL);
    if (!pDriverInfo) return fail(ERROR_INVALID_PARAMETER);
    if (!caller_is_admin()) return fail(ERROR_ACCESS_DENIED);
    ensure_state();
    DRIVER_INFO_3W info{};
    std::memcpy(&info, pDriverInfo, Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    auto env = find_environment(info.pEnvironment);
    if (!env) return fail(ERROR_INVALID_ENVIRONMENT);
    return add_driver(info, *env, dwFileCopyFlags);
  });
}

BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
  return winplat::edge::call("AddPrinterDriverW", FALSE, kInternalError, [&]() -> BOOL {
  return AddPrinterDriverExW(pName, Level, pDriverInfo, APD_COPY_NEW_FILES);
  });
}

BOOL WINAPI DeletePrinterDriverExW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName, DWORD dwDeleteFlag,
                                   DWORD dwVersionFlag) {
  return winplat::edge::call("DeletePrinterDriverExW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    if (!pDriverName) return fail(ERROR_INVALID_PARAMETER);
    if (!caller_is_admin()) return fail(ERROR_ACCESS_DENIED);
    auto env = find_environment(pEnvironment);
    if (!env) return fail(ERROR_INVALID_ENVIRONMENT);
    return delete_driver(*env, winplat::wview(pDriverName), dwDeleteFlag, dwVersionFlag);
  });
}

BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
  return winplat::edge::call("DeletePrinterDriverW", FALSE, kInternalError, [&]() -> BOOL {
  return DeletePrinterDriverExW(pName, pEnvironment, pDriverName, 0, 0);
  });
}

BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                                LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return winplat::edge::call("EnumPrinterDriversW", FALSE, kInternalError, [&]() -> BOOL {
    if (!pcbNeeded || !pcReturned) return fail(RPC_X_NULL_REF_POINTER);
    *pcReturned = 0;
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    size_t record = driver_level_size(Level);
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    auto envs = environments_named(pEnvironment);
    if (envs.empty()) return fail(ERROR_INVALID_ENVIRONMENT);
    ensure_state();
    std::vector<DriverRecord> all;
    for (const auto& env : envs)
      for (auto& d : drivers_of(env)) all.push_back(std::move(d));
    BOOL ok = pack(pDriverInfo, cbBuf, pcbNeeded, record * all.size(), [&](Packer& pk, BYTE* records) {
      for (size_t i = 0; i < all.size(); ++i) fill_driver(Level, all[i], pk, records + i * record);
    });
    if (ok) *pcReturned = DWORD(all.size());
    return ok;
  });
}

BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                              LPDWORD pcbNeeded) {
  return winplat::edge::call("GetPrinterDriverW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (!pcbNeeded) return fail(RPC_X_NULL_REF_POINTER);
    size_t record = driver_level_size(Level);
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    auto env = find_environment(pEnvironment);
    if (!env) return fail(ERROR_INVALID_ENVIRONMENT);
    auto printer = handle_printer(*h);
    if (!printer) return FALSE;
    auto driver = load_driver(*env, printer->driver);
    if (!driver) return fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    return pack(pDriverInfo, cbBuf, pcbNeeded, record,
                [&](Packer& pk, BYTE* records) { fill_driver(Level, *driver, pk, records); });
  });
}

BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded) {
  return winplat::edge::call("GetPrinterDriverDirectoryW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    auto env = find_environment(pEnvironment);
    if (!env) return fail(ERROR_INVALID_ENVIRONMENT);
    return directory_answer(driver_directory(*env), Level, pDriverDirectory, cbBuf, pcbNeeded);
  });
}

BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pPrintProcessorInfo,
                                        DWORD cbBuf, LPDWORD pcbNeeded) {
  return winplat::edge::call("GetPrintProcessorDirectoryW", FALSE, kInternalError, [&]() -> BOOL {
    if (!is_local_server(pName)) return fail(ERROR_INVALID_NAME);
    auto env = find_environment(pEnvironment);
    if (!env) return fail(ERROR_INVALID_ENVIRONMENT);
    std::u16string dir = std::u16string(kPrtProcsRoot) + u"\\" + std::u16string(env->dir);
    return directory_answer(dir, Level, pPrintProcessorInfo, cbBuf, pcbNeeded);
  });
}
