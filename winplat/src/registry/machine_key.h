// A key below HKEY_LOCAL_MACHINE where a platform module keeps its own state (services, pending renames,
// firewall ports): opened, or created when `create` is set, and closed on scope exit.
#pragma once
#include <windows.h>

#include <string>

namespace winplat::registry {

class MachineKey {
 public:
  MachineKey(const std::u16string& path, REGSAM access, bool create = false) {
    status_ = create ? RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, access, nullptr, &key_, nullptr)
                     : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, access, &key_);
  }
  ~MachineKey() {
    if (status_ == ERROR_SUCCESS) RegCloseKey(key_);
  }
  MachineKey(const MachineKey&) = delete;
  MachineKey& operator=(const MachineKey&) = delete;
  // The open or create call's result; the key is usable only on ERROR_SUCCESS.
  LSTATUS status() const { return status_; }
  HKEY get() const { return key_; }

 private:
  HKEY key_ = nullptr;
  LSTATUS status_;
};

}  // namespace winplat::registry
