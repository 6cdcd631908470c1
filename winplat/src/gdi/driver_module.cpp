#include "gdi/driver_module.h"

#include <mutex>

#include "gdi/call_log.h"

#ifndef ERROR_BAD_DRIVER
#define ERROR_BAD_DRIVER 2001
#endif

namespace winplat::gdi {
namespace {

// Entries without which GDI cannot run a device at all.
constexpr ULONG kRequired[] = {INDEX_DrvEnablePDEV, INDEX_DrvCompletePDEV, INDEX_DrvDisablePDEV, INDEX_DrvEnableSurface,
                               INDEX_DrvDisableSurface};

template <class F>
F export_of(HMODULE m, const char* name) {
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, name)));
}

// Reads the enable data into the table; the error for a driver GDI will not run.
DWORD take_table(const DRVENABLEDATA& ded, std::map<ULONG, PFN>& table) {
  if (ded.iDriverVersion < kOldestDriverDdiVersion) return ERROR_BAD_DRIVER_LEVEL;
  if (ded.c && !ded.pdrvfn) return ERROR_BAD_DRIVER;
  for (ULONG i = 0; i < ded.c; ++i)
    if (ded.pdrvfn[i].pfn) table[ded.pdrvfn[i].iFunc] = ded.pdrvfn[i].pfn;
  for (ULONG index : kRequired)
    if (!table.count(index)) return ERROR_BAD_DRIVER;
  return 0;
}

struct Enabled {
  std::mutex lock;
  std::map<HMODULE, std::weak_ptr<DriverModule>> drivers;
};

Enabled& enabled() {
  static auto* e = new Enabled;
  return *e;
}

}  // namespace

std::shared_ptr<DriverModule> DriverModule::Load(const std::u16string& path) {
  log_call("LoadLibraryW");
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  auto& e = enabled();
  std::lock_guard g(e.lock);
  if (auto known = e.drivers[module].lock()) {
    FreeLibrary(module);  // the enabled instance holds its own reference
    return known;
  }
  auto d = LoadNew(module);
  if (d) e.drivers[module] = d;
  return d;
}

std::shared_ptr<DriverModule> DriverModule::LoadNew(HMODULE module) {
  std::shared_ptr<DriverModule> d(new DriverModule);
  d->module_ = module;
  auto enable = export_of<PFN_DrvEnableDriver>(d->module_, "DrvEnableDriver");
  if (!enable) return nullptr;
  DRVENABLEDATA ded{};
  log_call("DrvEnableDriver");
  SetLastError(0);
  if (!enable(kEngineDdiVersion, sizeof(ded), &ded)) {
    if (GetLastError() == 0) SetLastError(ERROR_BAD_DRIVER_LEVEL);
    return nullptr;
  }
  d->version_ = ded.iDriverVersion;
  if (DWORD e = take_table(ded, d->table_)) {
    SetLastError(e);
    return nullptr;
  }
  return d;
}

DriverModule::~DriverModule() {
  if (!module_) return;
  DWORD saved = GetLastError();
  if (version_) {
    if (auto disable = export_of<PFN_DrvDisableDriver>(module_, "DrvDisableDriver")) {
      log_call("DrvDisableDriver");
      disable();
    }
  }
  log_call("FreeLibrary");
  FreeLibrary(module_);
  SetLastError(saved);
}

}  // namespace winplat::gdi
