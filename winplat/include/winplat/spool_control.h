// Controls and inspection of the machine's spooler for tests and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

struct SpoolJob {
  DWORD id = 0;
  std::u16string printer;
  std::u16string document;
  std::u16string datatype;
  std::u16string user;
  std::u16string output_file;
  DWORD status = 0;  // JOB_STATUS_*
  DWORD pages = 0;
  uint64_t size = 0;  // bytes in the spool file
};

// The jobs of one printer (every job for an empty name), oldest first.
WINPLAT_EXPORT std::vector<SpoolJob> SpoolJobs(std::u16string_view printer = {});
// The spooled bytes of a job exactly as written; nullopt for an unknown job.
WINPLAT_EXPORT std::optional<std::vector<uint8_t>> SpoolJobData(DWORD job_id);
// The host file that holds a job's spooled bytes.
WINPLAT_EXPORT std::filesystem::path SpoolJobFile(DWORD job_id);

// The host folder of an environment's printer-driver directory (the machine's own for ""), created
// when missing: where an installer puts driver files before AddPrinterDriver.
WINPLAT_EXPORT std::filesystem::path SpoolDriverFolder(std::u16string_view environment = {});
// Adds a local port (Ports key), or a port of `monitor` (Monitors\<monitor>\Ports\<name>).
WINPLAT_EXPORT bool AddSpoolPort(std::u16string_view name, std::u16string_view monitor = {});

// What a setup program does to install a printer, for tools and tests. Each returns false with the
// Windows last error on failure.
// Puts the driver's files into the machine's driver folder and adds the driver (a driver of that name
// is replaced): `driverDll` is copied in over an older copy, or, when it is a bare file name that does
// not exist, written there as a placeholder when missing (a driver that is never loaded), like
// `configFile` and `dataFile` (the user-interface library and the model data).
WINPLAT_EXPORT bool InstallPrinterDriver(const std::filesystem::path& driverDll, std::u16string_view driverName,
                                         std::u16string_view configFile, std::u16string_view dataFile);
// Adds `port` when the spooler does not know it, then the printer (winprint, RAW) unless it exists.
WINPLAT_EXPORT bool InstallPrinter(std::u16string_view printerName, std::u16string_view driverName,
                                   std::u16string_view port);
// Both: the driver, then the printer on `port`.
WINPLAT_EXPORT bool InstallPrinterWithDriver(const std::filesystem::path& driverDll, std::u16string_view driverName,
                                             std::u16string_view printerName, std::u16string_view port,
                                             std::u16string_view configFile, std::u16string_view dataFile);

// The spooler service inside this process, as the service program "spoolsv" runs it: loads the
// machine's monitors, despools each printer's jobs through its port's monitor (and its driver's
// language monitor) and answers the port and Xcv calls of every process. One per machine: false with
// ERROR_SERVICE_ALREADY_RUNNING when a service serves the machine already.
WINPLAT_EXPORT bool StartSpoolerService();
// Its threads act as this process's account (ORBELL_USER as the process has it).
// Stops it: every printer's port closed, the monitors shut down and unloaded. Nothing when not started.
WINPLAT_EXPORT void StopSpoolerService();
// The service program's body: the service "Spooler" under the service control manager until it is
// stopped; 0, or the Windows error of its dispatcher.
WINPLAT_EXPORT int RunSpoolerServiceProgram();
// Copies the service program (a host file, the build's spoolsv) to C:\Windows\System32\spoolsv.exe and
// registers the service "Spooler" (LocalSystem, started on demand) unless it is registered. False with
// the Windows error; needs an administrator.
WINPLAT_EXPORT bool InstallSpoolerService(const std::filesystem::path& program);

}  // namespace winplat
