// LookupAccountNameW: the machine's accounts by name. Every account the machine's identities can name
// has a SID (base/machine.h); the well-known service accounts belong to "NT AUTHORITY", every other
// account to this computer.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "security/sid.h"

namespace {

using namespace winplat;

constexpr char16_t kNtAuthority[] = u"NT AUTHORITY";

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

std::u16string computer_name() {
  WCHAR name[64] = {};
  DWORD size = 64;
  return ::GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string();
}

bool well_known(std::u16string_view account) {
  for (std::u16string_view known : {u"SYSTEM", u"LOCAL SERVICE", u"NETWORK SERVICE"})
    if (equal_nocase(account, known)) return true;
  return false;
}

struct Account {
  security::Sid sid;
  std::u16string domain;
  SID_NAME_USE use;
};

// "name" or "DOMAIN\name" with the account's own domain; ERROR_NONE_MAPPED for anything else.
DWORD resolve(std::u16string_view text, Account& out) {
  std::u16string_view domain, name = text;
  if (size_t slash = text.find(u'\\'); slash != std::u16string_view::npos) {
    domain = text.substr(0, slash);
    name = text.substr(slash + 1);
  }
  if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return ERROR_NONE_MAPPED;
  bool service = well_known(name);
  out.domain = service ? std::u16string(kNtAuthority) : computer_name();
  if (!domain.empty() && !equal_nocase(domain, out.domain)) return ERROR_NONE_MAPPED;
  auto sid = security::parse_sid_string(from_utf8(machine::user_sid(to_utf8(name))));
  if (!sid) return ERROR_NONE_MAPPED;
  out.sid = *sid;
  out.use = service ? SidTypeWellKnownGroup : SidTypeUser;
  return ERROR_SUCCESS;
}

bool local_system(LPCWSTR system) { return !system || !system[0] || equal_nocase(system, computer_name()); }

}  // namespace

WINBASEAPI BOOL WINAPI LookupAccountNameW(LPCWSTR lpSystemName, LPCWSTR lpAccountName, PSID Sid, LPDWORD cbSid,
                                          LPWSTR ReferencedDomainName, LPDWORD cchReferencedDomainName,
                                          PSID_NAME_USE peUse) {
  return edge::call("LookupAccountNameW", FALSE, [&]() -> BOOL {
    if (!lpAccountName || !cbSid || !cchReferencedDomainName || !peUse) return fail(ERROR_INVALID_PARAMETER);
    if (!local_system(lpSystemName)) return fail(RPC_S_SERVER_UNAVAILABLE);
    Account account;
    if (DWORD error = resolve(lpAccountName, account)) return fail(error);
    DWORD sidBytes = static_cast<DWORD>(account.sid.size());
    DWORD domainChars = static_cast<DWORD>(account.domain.size() + 1);
    if (!Sid || *cbSid < sidBytes || !ReferencedDomainName || *cchReferencedDomainName < domainChars) {
      *cbSid = sidBytes;
      *cchReferencedDomainName = domainChars;
      return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    account.sid.write(static_cast<BYTE*>(Sid));
    std::memcpy(ReferencedDomainName, account.domain.c_str(), domainChars * sizeof(WCHAR));
    *cbSid = sidBytes;
    *cchReferencedDomainName = domainChars - 1;
    *peUse = account.use;
    return TRUE;
  });
}
