#include "testkit/spool.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include <fstream>

#include "testkit/strings.h"

namespace testkit {
namespace {

bool has_driver(std::u16string_view driver) {
  DWORD needed = 0, count = 0;
  EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  if (!EnumPrinterDriversW(nullptr, nullptr, 1, buf.data(), needed, &needed, &count)) return false;
  auto* rows = reinterpret_cast<DRIVER_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (driver == rows[i].pName) return true;
  return false;
}

bool has_port(std::u16string_view port) {
  DWORD needed = 0, count = 0;
  EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  if (!EnumPortsW(nullptr, 1, buf.data(), needed, &needed, &count)) return false;
  auto* rows = reinterpret_cast<PORT_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (port == rows[i].pName) return true;
  return false;
}

bool install_driver(std::u16string_view driver) {
  auto folder = winplat::SpoolDriverFolder();
  for (const char* file : {"TESTLBL.DLL", "TESTLBLUI.DLL", "TESTLBL.GPD"}) std::ofstream(folder / file) << file;
  std::u16string name(driver), drv = u"TESTLBL.DLL", ui = u"TESTLBLUI.DLL", data = u"TESTLBL.GPD";
  DRIVER_INFO_3W info{};
  info.cVersion = 3;
  info.pName = name.data();
  info.pDriverPath = drv.data();
  info.pConfigFile = ui.data();
  info.pDataFile = data.data();
  return AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), 0);
}

}  // namespace

std::vector<winplat::SpoolJob> list_jobs(std::u16string_view printer) { return winplat::SpoolJobs(printer); }

std::vector<uint8_t> job_bytes(DWORD job_id) { return winplat::SpoolJobData(job_id).value_or(std::vector<uint8_t>{}); }

std::u16string create_test_printer(std::u16string_view name, std::u16string_view driver, std::u16string_view port) {
  if (!has_driver(driver) && !install_driver(driver)) {
    ADD_FAILURE() << "installing driver " << u8(driver) << " failed: " << GetLastError();
    return {};
  }
  if (!has_port(port)) winplat::AddSpoolPort(port);
  std::u16string n(name), d(driver), p(port), processor = u"winprint", datatype = u"RAW";
  PRINTER_INFO_2W info{};
  info.pPrinterName = n.data();
  info.pDriverName = d.data();
  info.pPortName = p.data();
  info.pPrintProcessor = processor.data();
  info.pDatatype = datatype.data();
  HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  if (!h) {
    ADD_FAILURE() << "AddPrinterW " << u8(name) << " failed: " << GetLastError();
    return {};
  }
  ClosePrinter(h);
  return n;
}

}  // namespace testkit
