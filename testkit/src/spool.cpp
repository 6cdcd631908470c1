/*
 * Sets up test printers, installing their driver when it is not there yet, and reads back the jobs
 * spooled for them. Failures to install are recorded as test failures and give an empty name,
 * which the caller must check.
 */
#include "testkit/spool.h"

#include <gtest/gtest.h>
#include <winspool.h>

#include "testkit/strings.h"

namespace testkit {
namespace {

bool has_driver(std::u16string_view driver) {
  DWORD needed = 0, count = 0;
  // The first call has no buffer and only reports the size needed; the second fills the buffer.
  // The names in the rows point into `buf`, so it must outlive the loop.
  EnumPrinterDriversW(nullptr, nullptr, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buf(needed);
  if (!EnumPrinterDriversW(nullptr, nullptr, 1, buf.data(), needed, &needed, &count)) return false;
  auto* rows = reinterpret_cast<DRIVER_INFO_1W*>(buf.data());
  for (DWORD i = 0; i < count; ++i)
    if (driver == rows[i].pName) return true;
  return false;
}

}  // namespace

std::vector<winplat::SpoolJob> list_jobs(std::u16string_view printer) { return winplat::SpoolJobs(printer); }

// A job without data gives an empty vector, the same as a job of zero bytes.
std::vector<uint8_t> job_bytes(DWORD job_id) { return winplat::SpoolJobData(job_id).value_or(std::vector<uint8_t>{}); }

std::u16string create_test_printer(std::u16string_view name, std::u16string_view driver, std::u16string_view port) {
  if (!has_driver(driver) && !winplat::InstallPrinterDriver(u"TESTLBL.DLL", driver, u"TESTLBLUI.DLL", u"TESTLBL.GPD")) {
    ADD_FAILURE() << "installing driver " << u8(driver) << " failed: " << GetLastError();
    return {};
  }
  if (!winplat::InstallPrinter(name, driver, port)) {
    ADD_FAILURE() << "AddPrinterW " << u8(name) << " failed: " << GetLastError();
    return {};
  }
  return std::u16string(name);
}

}  // namespace testkit
