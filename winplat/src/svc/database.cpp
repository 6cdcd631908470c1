#include "svc/database.h"

#include <fcntl.h>
#include <unistd.h>
#include <winplat/control.h>

#include <system_error>

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::svc {

std::filesystem::path state_dir() {
  auto dir = machine::run_dir() / "svc";
  std::filesystem::create_directories(dir);
  return dir;
}

StateLock::StateLock(const std::string& file_name)
    : FileLock(state_dir() / file_name, O_RDWR | O_CREAT, Mode::kExclusive, 0666) {
  if (!locked()) throw std::system_error(error(), std::generic_category(), "service database lock");
}

std::string name_key(std::u16string_view name) { return to_utf8(fold_upper(name)); }

bool valid_name(LPCWSTR name) {
  auto view = wview(name);
  if (view.empty() || view.size() > 256) return false;
  return view.find_first_of(u"/\\") == std::u16string_view::npos;
}

DWORD start_timeout_ms() { return static_cast<DWORD>(MachineSettingInt("services", "StartTimeout", 30000)); }
DWORD control_timeout_ms() { return static_cast<DWORD>(MachineSettingInt("services", "ControlTimeout", 30000)); }

}  // namespace winplat::svc
