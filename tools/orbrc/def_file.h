// Module-definition files (.def): LIBRARY and EXPORTS with
//   name[=internal] [@ordinal [NONAME]] [PRIVATE] [DATA]
// and ';' comments, turned into the export table winplat's GetProcAddress reads
// (winplat/src/modules/export_table.h). Exports without an ordinal get the lowest free ones, in name order.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orbrc {

struct DefExport {
  std::string name;      // exported name
  std::string internal;  // the module's symbol
  uint32_t ordinal = 0;
  bool noname = false, is_private = false, data = false;
};

std::vector<DefExport> parse_def(const std::string& text, const std::string& file);
// C++ source that references every internal symbol (a missing one fails the module's link) and
// exports the table under winplat_module_exports.
std::string exports_source(const std::vector<DefExport>& exports, const std::string& origin);

}  // namespace orbrc
