// A service's configuration, in the machine's registry under HKLM\SYSTEM\CurrentControlSet\Services\<name>
// with the usual value names, so it outlives the processes that made it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat::svc {

struct Config {
  std::u16string name;  // as created: the key's own spelling
  DWORD type = SERVICE_WIN32_OWN_PROCESS;
  DWORD start = SERVICE_DEMAND_START;
  DWORD error_control = SERVICE_ERROR_NORMAL;
  std::u16string image_path;
  std::u16string display_name;
  std::u16string object_name;
  std::optional<std::u16string> description;
  std::vector<std::u16string> dependencies;  // DependOnService
  std::vector<std::u16string> privileges;    // RequiredPrivileges
  DWORD sid_type = SERVICE_SID_TYPE_NONE;
  DWORD delayed_auto_start = 0;
  bool marked_for_delete = false;  // DeleteFlag
};

// The configured services (keys with a Type value), sorted without case.
std::vector<std::u16string> service_names();
// The service of that name (compared without case).
std::optional<Config> read_config(std::u16string_view name);
// Writes every value of c under a new key; ERROR_SUCCESS or the registry's error.
LSTATUS write_config(const Config& c);
// Values of an existing service key.
LSTATUS set_dword(const std::u16string& name, LPCWSTR value, DWORD data);
LSTATUS set_text(const std::u16string& name, LPCWSTR value, std::u16string_view text);
LSTATUS set_list(const std::u16string& name, LPCWSTR value, const std::vector<std::u16string>& items);
LSTATUS delete_value(const std::u16string& name, LPCWSTR value);
// The key with everything below it.
LSTATUS remove_config(const std::u16string& name);

}  // namespace winplat::svc
