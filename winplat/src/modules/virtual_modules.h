// System libraries that winplat implements itself ("kernel32.dll", "setupapi.dll", ...). They load by
// name like real DLLs, come before any file of the same name (as Windows' known DLLs do), and hand out
// the addresses of winplat's functions through GetProcAddress. A module adds its exports from its own
// source file with a static registration:
//
//   #include "modules/virtual_modules.h"
//   namespace {
//   const bool registered = winplat::modules::register_virtual_exports(
//       u"setupapi.dll", {{"SetupDiGetClassDevsW", &SetupDiGetClassDevsW},
//                         {"SetupIterateCabinetW", &SetupIterateCabinetW}});
//   }
//
// Several files may add to one module; the name is compared without case. Tests hide a module or one
// export with the switches in <winplat/modules_control.h>.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string_view>

namespace winplat::modules {

struct VirtualExport {
  template <class F>
  VirtualExport(const char* export_name, F* function, WORD export_ordinal = 0)
      : name(export_name), ordinal(export_ordinal), address(reinterpret_cast<void*>(function)) {}
  const char* name;  // exported name (compared with case, as GetProcAddress does); nullptr: ordinal only
  WORD ordinal;      // 0: no ordinal
  void* address;
};

// Registers `module` (if new) with `exports` added; returns true so it can initialise a static.
bool register_virtual_exports(std::u16string_view module, std::initializer_list<VirtualExport> exports);

}  // namespace winplat::modules
