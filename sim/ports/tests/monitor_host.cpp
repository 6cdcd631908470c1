/*
 * Plays the spooler's part for one monitor library inside the test's own process. Load installs
 * and loads the library, opens the monitor's registry key and calls its start function; the
 * function table and monitor handle that come back serve the later calls. Ports uses that table
 * unchecked, so it needs a Load that returned true. The destructor undoes the steps in reverse and
 * copes with a Load that stopped part way, because the members start null.
 */
#include "monitor_host.h"

#include <testkit/monitor_registry.h>
#include <winplat/control.h>

#include <filesystem>

namespace ports_test {

std::u16string InstallMonitorLibrary(const std::string& library) {
  std::filesystem::path system = winplat::MachineRoot() / "drive_c" / "Windows" / "System32";
  std::string file = std::filesystem::path(library).filename().string();
  std::filesystem::create_directories(system);
  std::filesystem::copy_file(library, system / file, std::filesystem::copy_options::overwrite_existing);
  return u"C:\\Windows\\System32\\" + std::u16string(file.begin(), file.end());
}

bool MonitorHost::Load(const std::string& library, std::u16string_view name, std::string* error) {
  std::u16string path = InstallMonitorLibrary(library);
  std::string text(path.begin(), path.end());
  module_ = LoadLibraryW(path.c_str());
  auto init = module_ ? reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module_, "InitializePrintMonitor2"))
                      : nullptr;
  std::u16string key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\" + std::u16string(name);
  if (!init || RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &root_,
                               nullptr) != ERROR_SUCCESS) {
    *error = "cannot load " + text + " (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  // The record is a member, not a local, so it stays valid if the monitor keeps its address after
  // the start call.
  init_ = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(1), root_, const_cast<PMONITORREG>(&testkit::monitor_registry_calls()),
           TRUE, nullptr};
  entry_ = init;
  table_ = init(&init_, &monitor_);
  if (!table_ || table_->cbSize != sizeof(MONITOR2)) {
    *error = "InitializePrintMonitor2 failed (error " + std::to_string(GetLastError()) + ")";
    return false;
  }
  return true;
}

MonitorHost::~MonitorHost() {
  // Shutdown is code in the library and may still use the registry key, so it runs before both are
  // released.
  if (table_ && monitor_) table_->pfnShutdown(monitor_);
  if (root_) RegCloseKey(root_);
  if (module_) FreeLibrary(module_);
}

std::vector<std::u16string> MonitorHost::Ports(DWORD level) {
  DWORD needed = 0, returned = 0;
  std::vector<BYTE> buffer(65536);
  std::vector<std::u16string> out;
  // A failed listing gives an empty list, the same as a monitor without ports.
  if (!table_->pfnEnumPorts(monitor_, nullptr, level, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                            &returned))
    return out;
  for (DWORD i = 0; i < returned; ++i) {
    if (level == 1) {
      out.emplace_back(reinterpret_cast<PORT_INFO_1W*>(buffer.data())[i].pName);
    } else {
      const PORT_INFO_2W& p = reinterpret_cast<PORT_INFO_2W*>(buffer.data())[i];
      out.push_back(std::u16string(p.pPortName) + u"|" + p.pMonitorName + u"|" + p.pDescription);
    }
  }
  return out;
}

}  // namespace ports_test
