// Mapping and unmapping modules. Callers hold the loader lock.
#pragma once
#include <windows.h>

#include "modules/library_search.h"
#include "modules/module_table.h"

namespace winplat::modules {

// Maps the image of `found` (dlopen RTLD_NOW | RTLD_LOCAL), records it and the libraries it brought in,
// and attaches them, dependencies first. ERROR_BAD_EXE_FORMAT for a file that is not a library of this
// processor, ERROR_MOD_NOT_FOUND when a library it needs is missing, ERROR_DLL_INIT_FAILED when a
// DllMain refused (everything this load mapped is unmapped again).
DWORD load_image(const Found& found, DWORD flags, Module*& out);
// LOAD_LIBRARY_AS_DATAFILE / AS_IMAGE_RESOURCE: reads the resource section, runs nothing.
DWORD load_data(const Found& found, DWORD flags, Module*& out);
// One more LoadLibrary reference on a module that is already there.
void add_reference(Module& m);
// FreeLibrary: the last reference detaches and unmaps the module and the libraries only it needed.
void release(Module& m);

}  // namespace winplat::modules
