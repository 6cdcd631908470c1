#include "spool/driver_info.h"

namespace winplat::spool {
namespace {

// Level 2 is the head of level 3.
void fill_3(const DriverRecord& d, Packer& pk, DRIVER_INFO_3W* r, bool full) {
  r->cVersion = d.version;
  r->pName = pk.text(d.name);
  r->pEnvironment = pk.text(d.env.name);
  r->pDriverPath = pk.text(driver_file_path(d.env, d.driver));
  r->pDataFile = pk.text(driver_file_path(d.env, d.data_file));
  r->pConfigFile = pk.text(driver_file_path(d.env, d.config_file));
  if (!full) return;
  r->pHelpFile = pk.text_or_null(driver_file_path(d.env, d.help_file));
  std::vector<std::u16string> dependent;
  for (const auto& f : d.dependent_files) dependent.push_back(driver_file_path(d.env, f));
  r->pDependentFiles = pk.multi_text(dependent);
  r->pMonitorName = pk.text_or_null(d.monitor);
  r->pDefaultDataType = pk.text_or_null(d.datatype);
}

}  // namespace

size_t driver_level_size(DWORD level) {
  switch (level) {
    case 1: return sizeof(DRIVER_INFO_1W);
    case 2: return sizeof(DRIVER_INFO_2W);
    case 3: return sizeof(DRIVER_INFO_3W);
    default: return 0;
  }
}

void fill_driver(DWORD level, const DriverRecord& d, Packer& pk, BYTE* record) {
  if (level == 1) reinterpret_cast<DRIVER_INFO_1W*>(record)->pName = pk.text(d.name);
  if (level == 2 || level == 3) fill_3(d, pk, reinterpret_cast<DRIVER_INFO_3W*>(record), level == 3);
}

}  // namespace winplat::spool
