// Where the spooler keeps its state on the machine (registry paths, folders) and the names it accepts
// for this computer, its environments and its printers.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat::spool {

inline constexpr std::u16string_view kPrintKey = u"SYSTEM\\CurrentControlSet\\Control\\Print";
inline constexpr std::u16string_view kPrintersKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kEnvironmentsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments";
inline constexpr std::u16string_view kMonitorsKey = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
inline constexpr std::u16string_view kPortsKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
inline constexpr std::u16string_view kDefaultSpoolDirectory = u"C:\\Windows\\system32\\spool\\PRINTERS";
inline constexpr std::u16string_view kDriversRoot = u"C:\\Windows\\system32\\spool\\DRIVERS";
inline constexpr std::u16string_view kPrtProcsRoot = u"C:\\Windows\\system32\\spool\\PRTPROCS";
inline constexpr std::u16string_view kDefaultPrintProcessor = u"winprint";
inline constexpr std::u16string_view kDriverDataKey = u"PrinterDriverData";
inline constexpr DWORD kDriverVersion = 3;  // user-mode printer drivers

struct Environment {
  std::u16string_view name;  // "Windows ARM64"
  std::u16string_view dir;   // "ARM64", the folder under DRIVERS and PRTPROCS
};
// The environment named (without case); the machine's own for NULL or "".
std::optional<Environment> find_environment(const WCHAR* name);
// From machine.ini [os] Processor.
Environment local_environment();
// C:\Windows\system32\spool\DRIVERS\<dir>, and the same with "\3" for the driver files.
std::u16string driver_directory(const Environment& env);
std::u16string driver_files_directory(const Environment& env);
// HKLM path of an environment's version-3 drivers.
std::u16string drivers_key(const Environment& env);

std::u16string computer_name();
// "\\<computer>" for local names.
std::u16string server_unc();
// NULL, "" or "\\<this computer>" (without case).
bool is_local_server(const WCHAR* name);

// A printer name as OpenPrinter takes it: "[\\server\]printer[,option]".
struct PrinterName {
  bool server_only = false;  // names the print server itself
  bool local = true;         // the server part is this computer (or absent)
  std::u16string printer;    // without server part and option
  std::u16string option;     // the text after the first comma
};
PrinterName parse_printer_name(std::u16string_view name);

// Seeds the spooler's keys and folders on a fresh machine (once per process and machine).
void ensure_state();

}  // namespace winplat::spool
