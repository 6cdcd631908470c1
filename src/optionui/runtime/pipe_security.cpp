// Who may open the listener's pipes: every caller on this machine may read and write data (or, for a
// server's private pipe, nobody but SYSTEM and the server's own account), nobody from the network and
// no anonymous logon. Only SYSTEM and the listener's own account may add instances, so no other
// process can put a server of its own behind the pipe's name.
#include <sddl.h>

#include <string>
#include <vector>

#include "common/scoped_handles.h"
#include "optionui/runtime/pipe_internal.h"

namespace ou::pipe {
namespace {

// Deny network logons (NU) and anonymous (AN) before anything is granted; SYSTEM: all.
constexpr WCHAR kDenyRemoteAndAnonymous[] = u"D:(D;;GA;;;NU)(D;;GA;;;AN)(A;;GA;;;SY)";
// Everyone: read, and write data, attributes and extended attributes, but not FILE_CREATE_PIPE_INSTANCE.
constexpr WCHAR kEveryoneReadWrite[] = u"(A;;0x0012019b;;;WD)";

// The account this thread acts as, as a SID string; empty when it cannot be read.
std::u16string OwnAccount() {
  HANDLE opened = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &opened) &&
      !OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened))
    return {};
  ScopedHandle token(opened);
  DWORD needed = 0;
  GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  if (!needed) return {};
  std::vector<BYTE> buffer(needed);
  ScopedLocal<WCHAR> text;
  if (!GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed) ||
      !ConvertSidToStringSidW(reinterpret_cast<PTOKEN_USER>(buffer.data())->User.Sid, text.put()))
    return {};
  return text.get();
}

}  // namespace

bool BuildSecurity(POU_PIPE_LISTENER_INFO listener, PipeAccess access) {
  std::u16string self = OwnAccount();
  if (self.empty()) return false;
  std::u16string sddl = std::u16string(kDenyRemoteAndAnonymous) + u"(A;;GA;;;" + self + u")";
  if (access == PipeAccess::kEveryone) sddl += kEveryoneReadWrite;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &sd, nullptr))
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
