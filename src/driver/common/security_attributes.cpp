#include <windows.h>
#include <sddl.h>

#include "driver/common/memory_helpers.h"
#include "driver/common/security_attributes.h"

namespace {

// Protected DACL: SYSTEM and Administrators full control, authenticated users read/write/execute;
// nobody else, so no other account can take over or tamper with the object.
constexpr WCHAR kSharedObjectSddl[] = u"D:P(A;;GA;;;SY)(A;;GA;;;BA)(A;;GRGWGX;;;AU)";

}  // namespace

int InitSecurityAttributes(SECURITY_ATTRIBUTES* sa) {
  if (!sa) return 0;
  ZeroBytes(sa, sizeof(*sa));
  sa->nLength = sizeof(SECURITY_ATTRIBUTES);
  sa->bInheritHandle = FALSE;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kSharedObjectSddl, SDDL_REVISION_1, &descriptor, nullptr))
    return 0;
  sa->lpSecurityDescriptor = descriptor;
  return 1;
}

void FreeSecurityAttributes(SECURITY_ATTRIBUTES* sa) {
  if (!sa || !sa->lpSecurityDescriptor) return;
  LocalFree(sa->lpSecurityDescriptor);
  sa->lpSecurityDescriptor = nullptr;
}
