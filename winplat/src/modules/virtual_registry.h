// The registered virtual system libraries (see virtual_modules.h for how a module adds its exports).
#pragma once
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace winplat::modules {

struct VirtualExportEntry {
  std::string name;  // empty: exported by ordinal only
  WORD ordinal = 0;
  void* address = nullptr;
};

struct VirtualModule {
  std::u16string name;  // as registered, e.g. u"kernel32.dll"
  std::vector<VirtualExportEntry> exports;
};

// The module registered under `file_name` (compared without case), hidden or not; nullptr if none.
const VirtualModule* find_virtual(std::u16string_view file_name);
// Hidden by SetVirtualModuleHidden or machine.ini [modules] Hide=name[,name!export...].
bool virtual_hidden(const VirtualModule& m);
bool virtual_export_hidden(const VirtualModule& m, std::string_view export_name);
// The export's address, or nullptr when it is missing or hidden.
void* virtual_export_by_name(const VirtualModule& m, std::string_view name);
void* virtual_export_by_ordinal(const VirtualModule& m, WORD ordinal);

}  // namespace winplat::modules
