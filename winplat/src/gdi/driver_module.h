// A graphics driver DLL as GDI holds it: loaded, enabled with the engine's DDI version, and its
// function table by index.
#pragma once
#include <winddi.h>
#include <windows.h>

#include <map>
#include <memory>
#include <string>

namespace winplat::gdi {

// The DDI version this engine announces to DrvEnableDriver, and the oldest driver version it takes.
inline constexpr ULONG kEngineDdiVersion = DDI_DRIVER_VERSION_NT5_01_SP1;
inline constexpr ULONG kOldestDriverDdiVersion = DDI_DRIVER_VERSION_NT4;

class DriverModule {
 public:
  // The process's one enabled instance of the DLL at `path`: GDI enables a driver when its first device
  // needs it and disables it when the last one lets go. nullptr with the last error set when the DLL
  // cannot be loaded or enabled.
  static std::shared_ptr<DriverModule> Load(const std::u16string& path);
  // DrvDisableDriver, then the DLL is freed.
  ~DriverModule();

  template <class F>
  F entry(ULONG index) const {
    auto it = table_.find(index);
    return it == table_.end() ? nullptr : reinterpret_cast<F>(reinterpret_cast<void*>(it->second));
  }
  ULONG version() const { return version_; }

 private:
  DriverModule() = default;
  static std::shared_ptr<DriverModule> LoadNew(HMODULE module);
  HMODULE module_ = nullptr;
  ULONG version_ = 0;
  std::map<ULONG, PFN> table_;
};

}  // namespace winplat::gdi
