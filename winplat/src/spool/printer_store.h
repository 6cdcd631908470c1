// Printers as the spooler keeps them: one key per printer under Control\Print\Printers.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool {

struct PrinterRecord {
  std::u16string name;
  std::u16string share_name;
  std::u16string port;  // comma-separated for a pool
  std::u16string driver;
  std::u16string comment;   // "Description"
  std::u16string location;
  std::vector<uint8_t> devmode;  // "Default DevMode"; empty when none is stored
  std::u16string sep_file;
  std::u16string print_processor;
  std::u16string datatype;
  std::u16string parameters;
  DWORD attributes = 0;
  DWORD priority = 1;
  DWORD default_priority = 0;
  DWORD start_time = 0;
  DWORD until_time = 0;
  DWORD status = 0;
  DWORD dns_timeout = 15000;  // DeviceNotSelectedTimeout
  DWORD tx_timeout = 45000;   // TransmissionRetryTimeout
};

std::u16string printer_key_path(std::u16string_view name);
// The printer of that name (without case), with its stored name; nullopt when there is none.
std::optional<PrinterRecord> load_printer(std::u16string_view name);
bool printer_exists(std::u16string_view name);
// Writes every value of the record (creating the key, PrinterDriverData and DsSpooler).
LSTATUS save_printer(const PrinterRecord& rec);
// Updates only the status value.
LSTATUS save_printer_status(std::u16string_view name, DWORD status);
LSTATUS remove_printer(std::u16string_view name);
std::vector<std::u16string> printer_names();

}  // namespace winplat::spool
