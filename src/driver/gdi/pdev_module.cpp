#include "driver/gdi/pdev_module.h"

#include "driver/common/module_info.h"

namespace {

HMODULE g_module = nullptr;

}  // namespace

void SetDriverModuleHandle(HMODULE module) { g_module = module; }

HMODULE GetDriverModuleHandle() { return g_module; }

void InitDriverLock() { InitModuleLock(); }

void DeleteDriverLock() { DeleteModuleLock(); }
