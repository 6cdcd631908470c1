#include "svc/access.h"

#include "base/machine.h"

namespace winplat::svc {
namespace {

struct Rights {
  DWORD read, write, execute, all;
  DWORD everyone;  // what a non-administrator is granted
  DWORD implicit;  // granted with any handle
};

constexpr Rights kManager{
    STANDARD_RIGHTS_READ | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
    STANDARD_RIGHTS_WRITE | SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG,
    STANDARD_RIGHTS_EXECUTE | SC_MANAGER_CONNECT | SC_MANAGER_LOCK,
    SC_MANAGER_ALL_ACCESS,
    READ_CONTROL | SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
    SC_MANAGER_CONNECT};

constexpr Rights kService{
    STANDARD_RIGHTS_READ | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE |
        SERVICE_ENUMERATE_DEPENDENTS,
    STANDARD_RIGHTS_WRITE | SERVICE_CHANGE_CONFIG,
    STANDARD_RIGHTS_EXECUTE | SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL,
    SERVICE_ALL_ACCESS,
    READ_CONTROL | SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE | SERVICE_ENUMERATE_DEPENDENTS |
        SERVICE_USER_DEFINED_CONTROL,
    0};

DWORD grant(const Rights& r, DWORD desired, DWORD& granted) {
  DWORD allowed = machine::effective_identity().admin ? r.all : r.everyone;
  DWORD wanted = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
  if (desired & GENERIC_READ) wanted |= r.read;
  if (desired & GENERIC_WRITE) wanted |= r.write;
  if (desired & GENERIC_EXECUTE) wanted |= r.execute;
  if (desired & GENERIC_ALL) wanted |= r.all;
  if (wanted & ~allowed) return ERROR_ACCESS_DENIED;
  granted = wanted | r.implicit | ((desired & MAXIMUM_ALLOWED) ? allowed : 0);
  return ERROR_SUCCESS;
}

}  // namespace

DWORD grant_manager_rights(DWORD desired, DWORD& granted) { return grant(kManager, desired, granted); }
DWORD grant_service_rights(DWORD desired, DWORD& granted) { return grant(kService, desired, granted); }

}  // namespace winplat::svc
