/*
 * Keeps the library's module handle in one process-wide variable, null until DllMain stores it,
 * and forwards the lock calls.
 */
#include "driver/ui/ui_module.h"

#include "driver/common/module_info.h"

namespace {

HMODULE g_module = nullptr;

}  // namespace

void SetUiModuleHandle(HMODULE module) { g_module = module; }

HMODULE GetUiModuleHandle() { return g_module; }

void InitDriverLock() { InitModuleLock(); }

void DeleteDriverLock() { DeleteModuleLock(); }
