// Installing a printer with its driver as a setup program does: files into the driver folder, then
// AddPrinterDriverExW, the port and AddPrinterW, all through the platform's own calls.
#include <winplat/spool_control.h>
#include <winspool.h>

#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "base/utf16.h"

namespace fs = std::filesystem;

namespace winplat {
namespace {

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

DWORD copy_error(const std::error_code& ec) {
  if (ec == std::errc::no_such_file_or_directory) return ERROR_FILE_NOT_FOUND;
  if (ec == std::errc::permission_denied || ec == std::errc::operation_not_permitted) return ERROR_ACCESS_DENIED;
  return ERROR_WRITE_FAULT;
}

bool write_placeholder(const fs::path& file) {
  std::error_code ec;
  if (fs::exists(file, ec)) return true;
  std::ofstream out(file);
  out << file.filename().string();
  return out ? true : fail(ERROR_WRITE_FAULT);
}

// The driver DLL in the driver folder: a copy of `dll`, or a placeholder for a bare name with no file.
bool place_driver(const fs::path& folder, const fs::path& dll) {
  std::error_code ec;
  if (!dll.has_parent_path() && !fs::exists(dll, ec)) return write_placeholder(folder / dll);
  fs::copy_file(dll, folder / dll.filename(), fs::copy_options::overwrite_existing, ec);
  return ec ? fail(copy_error(ec)) : true;
}

bool port_known(std::u16string_view port) {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  if (!EnumPortsW(nullptr, 1, buf.data(), needed, &needed, &count)) return false;
  const auto* rows = reinterpret_cast<const PORT_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (equal_nocase(port, wview(rows[i].pName))) return true;
  return false;
}

bool printer_exists(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return false;
  ClosePrinter(h);
  return true;
}

}  // namespace

bool InstallPrinterDriver(const fs::path& driverDll, std::u16string_view driverName, std::u16string_view configFile,
                          std::u16string_view dataFile) {
  try {
    fs::path folder = SpoolDriverFolder();
    if (folder.empty()) return fail(ERROR_PATH_NOT_FOUND);
    if (!place_driver(folder, driverDll)) return false;
    std::u16string name(driverName), dll = from_utf8(driverDll.filename().string()), config(configFile), data(dataFile);
    for (const auto& f : {config, data})
      if (!write_placeholder(folder / to_utf8(f))) return false;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = dll.data();
    info.pConfigFile = config.data();
    info.pDataFile = data.data();
    return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES) ||
           GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool InstallPrinter(std::u16string_view printerName, std::u16string_view driverName, std::u16string_view port) {
  try {
    std::u16string printer(printerName), driver(driverName), p(port), processor = u"winprint", datatype = u"RAW";
    if (!port_known(port) && !AddSpoolPort(port)) return fail(ERROR_WRITE_FAULT);
    if (printer_exists(printer)) return true;
    PRINTER_INFO_2W info{};
    info.pPrinterName = printer.data();
    info.pDriverName = driver.data();
    info.pPortName = p.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!h) return false;
    ClosePrinter(h);
    return true;
  } catch (const std::bad_alloc&) {
    return fail(ERROR_NOT_ENOUGH_MEMORY);
  }
}

bool InstallPrinterWithDriver(const fs::path& driverDll, std::u16string_view driverName,
                              std::u16string_view printerName, std::u16string_view port, std::u16string_view configFile,
                              std::u16string_view dataFile) {
  return InstallPrinterDriver(driverDll, driverName, configFile, dataFile) &&
         InstallPrinter(printerName, driverName, port);
}

}  // namespace winplat
