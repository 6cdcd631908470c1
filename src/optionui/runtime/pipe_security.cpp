// Who may open the listener's pipes: every caller on this machine may read and write, nobody from the
// network and no anonymous logon, and nobody gets more than read and write.
#include <sddl.h>

#include "optionui/runtime/pipe_internal.h"

namespace ou::pipe {
namespace {

// Deny network logons (NU) and anonymous (AN) before anything is granted; Everyone: read and write.
constexpr WCHAR kLocalCallersOnly[] = u"D:(D;;GA;;;NU)(D;;GA;;;AN)(A;;GRGW;;;WD)";

}  // namespace

bool BuildSecurity(POU_PIPE_LISTENER_INFO listener) {
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kLocalCallersOnly, SDDL_REVISION_1, &sd, nullptr))
    return false;
  listener->security.descriptor = sd;
  listener->security.built = 1;
  listener->securityAttributes.nLength = sizeof(SECURITY_ATTRIBUTES);
  listener->securityAttributes.lpSecurityDescriptor = sd;
  listener->securityAttributes.bInheritHandle = TRUE;
  return true;
}

void FreeSecurity(POU_PIPE_LISTENER_INFO listener) {
  if (listener->security.built) LocalFree(listener->security.descriptor);
  listener->security = {};
  listener->securityAttributes.lpSecurityDescriptor = nullptr;
}

void* Allocate(SIZE_T bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }
void Release(void* p) {
  if (p) HeapFree(GetProcessHeap(), 0, p);
}

}  // namespace ou::pipe
