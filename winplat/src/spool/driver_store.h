// Printer drivers as the spooler keeps them: Environments\<env>\Drivers\Version-3\<name>, with the
// file names of the driver's files in the environment's "\3" folder.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "spool/spool_names.h"

namespace winplat::spool {

struct DriverRecord {
  std::u16string name;
  Environment env;
  std::u16string driver;  // file names, without folder
  std::u16string config_file;
  std::u16string data_file;
  std::u16string help_file;
  std::vector<std::u16string> dependent_files;
  std::u16string monitor;
  std::u16string datatype;
  DWORD version = kDriverVersion;
};

std::optional<DriverRecord> load_driver(const Environment& env, std::u16string_view name);
LSTATUS save_driver(const DriverRecord& rec);
LSTATUS remove_driver(const Environment& env, std::u16string_view name);
std::vector<DriverRecord> drivers_of(const Environment& env);

// The full path of one of the driver's files ("" stays "").
std::u16string driver_file_path(const Environment& env, std::u16string_view file);
// Every file the driver names (driver, config, data, help, dependent), without duplicates.
std::vector<std::u16string> driver_files(const DriverRecord& rec);

}  // namespace winplat::spool
