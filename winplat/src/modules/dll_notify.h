// DllMain notifications. Callers hold the loader lock.
#pragma once
#include "modules/module_table.h"

namespace winplat::modules {

// DLL_PROCESS_ATTACH; lpReserved is non-NULL for libraries mapped at program start, NULL for loads at
// run time. False when DllMain returned FALSE (or threw): the module then gets no detach. Modules without
// DllMain attach at once. On success the module is detached at process exit if still loaded.
bool attach(Module& m, bool static_load);
// DLL_PROCESS_DETACH with lpReserved NULL (FreeLibrary); nothing when the module is not attached.
void detach(Module& m);
// Attaches the images mapped at program start that are not attached yet, dependencies first.
void attach_startup_images();

}  // namespace winplat::modules
