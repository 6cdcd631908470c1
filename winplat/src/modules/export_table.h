// The export table that orbell_exports generates from a module's .def file and compiles into it:
//   extern "C" const ExportRecord* winplat_module_exports(size_t* count);
// GetProcAddress reads it for ordinals, for exported names that differ from the function's symbol
// (name=internal) and for NONAME exports, which Windows does not find by name.
#pragma once
#include <cstddef>
#include <cstdint>

namespace winplat::modules {

inline constexpr const char* kExportTableSymbol = "winplat_module_exports";
inline constexpr uint32_t kExportNoName = 1, kExportData = 2, kExportPrivate = 4;

struct ExportRecord {
  uint32_t ordinal;     // 1..65535
  uint32_t flags;       // kExport*
  const char* name;     // the exported name
  const void* address;  // the function or variable
};
static_assert(sizeof(ExportRecord) == 24 && offsetof(ExportRecord, name) == 8 && offsetof(ExportRecord, address) == 16);

}  // namespace winplat::modules
