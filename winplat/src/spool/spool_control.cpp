#include <winplat/spool_control.h>

#include <fstream>
#include <iterator>

#include "base/paths.h"
#include "registry/reg_key.h"
#include "spool/driver_store.h"
#include "spool/job_store.h"
#include "spool/spool_names.h"

namespace winplat {

std::vector<SpoolJob> SpoolJobs(std::u16string_view printer) {
  std::vector<SpoolJob> out;
  for (auto& j : spool::jobs::list(printer))
    out.push_back({j.id, j.printer, j.document, j.datatype, j.user, j.output_file, j.status, j.pages, j.size});
  return out;
}

std::optional<std::vector<uint8_t>> SpoolJobData(DWORD job_id) {
  if (!spool::jobs::load(job_id)) return std::nullopt;
  std::ifstream in(spool::jobs::data_file(job_id), std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path SpoolJobFile(DWORD job_id) { return spool::jobs::data_file(job_id); }

std::filesystem::path SpoolDriverFolder(std::u16string_view environment) {
  spool::ensure_state();
  std::u16string name(environment);
  auto env = spool::find_environment(name.c_str());
  if (!env) return {};
  auto host = paths::to_host(spool::driver_directory(*env));
  if (!host) return {};
  std::error_code ec;
  std::filesystem::create_directories(*host, ec);
  return *host;
}

bool AddSpoolPort(std::u16string_view name, std::u16string_view monitor) {
  spool::ensure_state();
  if (monitor.empty()) {
    auto ports = registry::RegKey::create(HKEY_LOCAL_MACHINE, spool::kPortsKey);
    return ports && ports->set_text(name, u"") == ERROR_SUCCESS;
  }
  std::u16string path = std::u16string(spool::kMonitorsKey) + u"\\" + std::u16string(monitor) + u"\\Ports\\" +
                        std::u16string(name);
  return registry::RegKey::create(HKEY_LOCAL_MACHINE, path).has_value();
}

}  // namespace winplat
