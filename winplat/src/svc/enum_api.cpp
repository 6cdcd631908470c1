// EnumServicesStatusW and EnumDependentServicesW: records and names in the caller's buffer; a buffer
// too small gets ERROR_MORE_DATA with the bytes the remaining entries need.
#include <windows.h>

#include <algorithm>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "svc/database.h"
#include "svc/out_buffer.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

bool state_matches(const Service& s, DWORD filter) {
  return s.runtime.active() ? (filter & SERVICE_ACTIVE) : (filter & SERVICE_INACTIVE);
}

size_t entry_bytes(const Service& s) {
  return sizeof(ENUM_SERVICE_STATUSW) + (chars_of(s.config.name) + chars_of(s.config.display_name)) * sizeof(WCHAR);
}

struct EnumOut {
  LPENUM_SERVICE_STATUSW buffer;
  DWORD size;
  LPDWORD needed, returned;
};

// Writes entries from `first` while they fit; the index of the first one left out (entries.size() when
// all went), with *needed the bytes of the ones left out.
size_t write_entries(const std::vector<Service>& entries, size_t first, const EnumOut& out) {
  OutBuffer buffer(reinterpret_cast<LPBYTE>(out.buffer), out.buffer ? out.size : 0);
  *out.returned = 0;
  *out.needed = 0;
  size_t i = first;
  for (; i < entries.size(); ++i) {
    const Service& s = entries[i];
    if (!buffer.fits(sizeof(ENUM_SERVICE_STATUSW), chars_of(s.config.name) + chars_of(s.config.display_name))) break;
    auto* e = static_cast<LPENUM_SERVICE_STATUSW>(buffer.take_front(sizeof(ENUM_SERVICE_STATUSW)));
    e->lpServiceName = buffer.put(s.config.name);
    e->lpDisplayName = buffer.put(s.config.display_name);
    std::memcpy(&e->ServiceStatus, &s.runtime.status, sizeof e->ServiceStatus);
    ++*out.returned;
  }
  for (size_t j = i; j < entries.size(); ++j) *out.needed += static_cast<DWORD>(entry_bytes(entries[j]));
  return i;
}

BOOL enum_services(SC_HANDLE h, DWORD type, DWORD state, const EnumOut& out, LPDWORD resume) {
  auto manager = manager_of(h);
  if (!manager) return kernel::fail(ERROR_INVALID_HANDLE);
  if (!(manager->access & SC_MANAGER_ENUMERATE_SERVICE)) return kernel::fail(ERROR_ACCESS_DENIED);
  if (!(type & (SERVICE_WIN32 | SERVICE_DRIVER)) || (type & ~SERVICE_TYPE_ALL))
    return kernel::fail(ERROR_INVALID_PARAMETER);
  if (!state || (state & ~SERVICE_STATE_ALL)) return kernel::fail(ERROR_INVALID_PARAMETER);
  if (!out.needed || !out.returned) return kernel::fail(ERROR_INVALID_PARAMETER);
  std::vector<Service> entries;
  {
    DatabaseLock lock;
    for (auto& s : all_services())
      if ((s.config.type & type & ~SERVICE_INTERACTIVE_PROCESS) && state_matches(s, state))
        entries.push_back(std::move(s));
  }
  size_t first = resume ? *resume : 0;
  if (first > entries.size()) first = entries.size();
  size_t next = write_entries(entries, first, out);
  if (resume) *resume = next < entries.size() ? static_cast<DWORD>(next) : 0;
  if (next < entries.size()) return kernel::fail(ERROR_MORE_DATA);
  return TRUE;
}

BOOL enum_dependents(SC_HANDLE h, DWORD state, const EnumOut& out) {
  auto object = service_of(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  if (!(object->access & SERVICE_ENUMERATE_DEPENDENTS)) return kernel::fail(ERROR_ACCESS_DENIED);
  if (!state || (state & ~SERVICE_STATE_ALL)) return kernel::fail(ERROR_INVALID_PARAMETER);
  if (!out.needed || !out.returned) return kernel::fail(ERROR_INVALID_PARAMETER);
  std::vector<Service> entries;
  {
    DatabaseLock lock;
    for (auto& s : dependents_of(object->name))
      if (state_matches(s, state)) entries.push_back(std::move(s));
  }
  // Dependents come in the reverse of the order they start in, the order they are stopped in.
  std::reverse(entries.begin(), entries.end());
  size_t total = 0;
  for (const auto& s : entries) total += entry_bytes(s);
  if (total && (!out.buffer || total > out.size)) {  // no dependents: success even without a buffer
    *out.returned = 0;
    *out.needed = static_cast<DWORD>(total);
    return kernel::fail(ERROR_MORE_DATA);
  }
  write_entries(entries, 0, out);
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

WINBASEAPI BOOL WINAPI EnumServicesStatusW(SC_HANDLE hSCManager, DWORD dwServiceType, DWORD dwServiceState,
                                           LPENUM_SERVICE_STATUSW lpServices, DWORD cbBufSize, LPDWORD pcbBytesNeeded,
                                           LPDWORD lpServicesReturned, LPDWORD lpResumeHandle) {
  return winplat::edge::call("EnumServicesStatusW", FALSE, [&] {
    return winplat::svc::enum_services(hSCManager, dwServiceType, dwServiceState,
                                       {lpServices, cbBufSize, pcbBytesNeeded, lpServicesReturned}, lpResumeHandle);
  });
}

WINBASEAPI BOOL WINAPI EnumDependentServicesW(SC_HANDLE hService, DWORD dwServiceState,
                                              LPENUM_SERVICE_STATUSW lpServices, DWORD cbBufSize,
                                              LPDWORD pcbBytesNeeded, LPDWORD lpServicesReturned) {
  return winplat::edge::call("EnumDependentServicesW", FALSE, [&] {
    return winplat::svc::enum_dependents(hService, dwServiceState,
                                         {lpServices, cbBufSize, pcbBytesNeeded, lpServicesReturned});
  });
}
