// GetProcAddress by name and by ordinal.
#include <windows.h>

#include <dlfcn.h>

#include <cstring>
#include <span>

#include "base/api_edge.h"
#include "modules/api_edge.h"
#include "modules/export_table.h"
#include "modules/image_scan.h"
#include "modules/module_table.h"
#include "modules/virtual_registry.h"

using namespace winplat::modules;

namespace {

// A symbol of the image itself. Libraries that came in as dependencies hold no handle of ours, so one
// is taken for the look-up (the library stays mapped either way).
void* image_symbol(Module& m, const char* name) {
  if (m.dl) return own_symbol(m.dl, m.handle, name);
  void* probe = ::dlopen(m.host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  void* p = own_symbol(probe, m.handle, name);
  if (probe) ::dlclose(probe);
  return p;
}

std::span<const ExportRecord> export_table(Module& m) {
  using Accessor = const void* (*)(size_t*);
  auto fn = reinterpret_cast<Accessor>(image_symbol(m, kExportTableSymbol));
  if (!fn) return {};
  size_t count = 0;
  const auto* records = static_cast<const ExportRecord*>(fn(&count));
  return records ? std::span<const ExportRecord>(records, count) : std::span<const ExportRecord>();
}

void* image_export(Module& m, LPCSTR proc) {
  auto table = export_table(m);
  if (IS_INTRESOURCE(proc)) {
    WORD ordinal = LOWORD(reinterpret_cast<ULONG_PTR>(proc));
    for (const auto& e : table)
      if (e.ordinal == ordinal) return const_cast<void*>(e.address);
    return nullptr;
  }
  for (const auto& e : table)
    if (e.name && std::strcmp(e.name, proc) == 0)
      return (e.flags & kExportNoName) ? nullptr : const_cast<void*>(e.address);
  return image_symbol(m, proc);
}

void* lookup(Module& m, LPCSTR proc) {
  switch (m.kind) {
    case Kind::kVirtual:
      return IS_INTRESOURCE(proc) ? virtual_export_by_ordinal(*m.virt, LOWORD(reinterpret_cast<ULONG_PTR>(proc)))
                                  : virtual_export_by_name(*m.virt, proc);
    case Kind::kProgram:
    case Kind::kImage: return image_export(m, proc);
    case Kind::kData: break;
  }
  return nullptr;
}

}  // namespace

WINBASEAPI FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  return winplat::edge::call("GetProcAddress", static_cast<FARPROC>(nullptr), [&]() -> FARPROC {
    std::lock_guard guard(loader_lock());
    Module* m = hModule ? find_module(hModule) : program_module();
    if (!m) return fail<FARPROC>(nullptr, ERROR_MOD_NOT_FOUND);
    if (!lpProcName || (IS_INTRESOURCE(lpProcName) && LOWORD(reinterpret_cast<ULONG_PTR>(lpProcName)) == 0))
      return fail<FARPROC>(nullptr, ERROR_PROC_NOT_FOUND);
    void* p = lookup(*m, lpProcName);
    return p ? reinterpret_cast<FARPROC>(p) : fail<FARPROC>(nullptr, ERROR_PROC_NOT_FOUND);
  });
}
