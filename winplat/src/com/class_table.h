// The in-process COM classes winplat provides. A module registers its classes from its own source
// file with a static, as virtual system libraries register their exports:
//
//   #include "com/class_table.h"
//   namespace {
//   const bool registered = winplat::com::register_class(CLSID_NetFwMgr, &create_manager);
//   }
//
// CoCreateInstance finds the class here; a class nobody registered is REGDB_E_CLASSNOTREG.
#pragma once
#include <objbase.h>

namespace winplat::com {

// Makes a new object and hands out its interface riid (E_NOINTERFACE when it has none).
using CreateFunction = HRESULT (*)(REFIID riid, void** ppv);

bool register_class(REFCLSID clsid, CreateFunction create);
CreateFunction find_class(REFCLSID clsid);

// Whether the calling thread may use COM: it initialised COM, or some thread of the process is in the
// multithreaded apartment (which every other thread then belongs to implicitly, as on Windows).
bool com_usable();

}  // namespace winplat::com
