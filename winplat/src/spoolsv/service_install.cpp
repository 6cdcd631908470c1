// InstallSpoolerService: the spoolsv program copied into System32 and the service "Spooler" that runs it.
#include <winplat/spool_control.h>

#include <system_error>

#include "base/paths.h"

namespace winplat {
namespace {

constexpr char16_t kImage[] = u"C:\\Windows\\System32\\spoolsv.exe";

bool fail(DWORD error) {
  SetLastError(error);
  return false;
}

}  // namespace

bool InstallSpoolerService(const std::filesystem::path& program) {
  auto host = paths::to_host(kImage);
  if (!host) return fail(ERROR_PATH_NOT_FOUND);
  std::error_code ec;
  std::filesystem::create_directories(host->parent_path(), ec);
  std::filesystem::copy_file(program, *host, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec) return fail(ec == std::errc::no_such_file_or_directory ? ERROR_FILE_NOT_FOUND : ERROR_WRITE_FAULT);
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return false;
  SC_HANDLE service = OpenServiceW(manager, u"Spooler", SERVICE_QUERY_STATUS);
  if (!service) {
    std::u16string command = std::u16string(u"\"") + kImage + u"\"";
    service = CreateServiceW(manager, u"Spooler", u"Print Spooler", SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS,
                             SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, command.c_str(), nullptr, nullptr, nullptr,
                             nullptr, nullptr);
  }
  DWORD error = service ? ERROR_SUCCESS : GetLastError();
  if (service) CloseServiceHandle(service);
  CloseServiceHandle(manager);
  return error == ERROR_SUCCESS || fail(error);
}

}  // namespace winplat
