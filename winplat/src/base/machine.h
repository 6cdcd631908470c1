// The simulated machine this process lives on: its root folder, settings and the identity of the
// process (user, session, rights) as machine.ini and the parent process define them.
#pragma once
#include <winplat/control.h>

#include <filesystem>
#include <optional>
#include <string>

namespace winplat::machine {

WINPLAT_EXPORT std::filesystem::path root();
WINPLAT_EXPORT std::filesystem::path drive_c();     // <root>/drive_c
WINPLAT_EXPORT std::filesystem::path run_dir();     // <root>/run: pipes, named objects, process tables
WINPLAT_EXPORT std::filesystem::path log_dir();     // <root>/log
WINPLAT_EXPORT std::filesystem::path spool_dir();   // <root>/spool
WINPLAT_EXPORT std::filesystem::path devices_dir(); // <root>/devices

struct Identity {
  std::string user;     // account name, e.g. "User" or "SYSTEM"
  DWORD session = 1;    // terminal session id
  bool admin = false;   // member of Administrators (SYSTEM always is)
};
// The identity of this process: ORBELL_USER / ORBELL_SESSION from the parent, else machine.ini.
WINPLAT_EXPORT Identity identity();
// Who the calling thread acts as, for every check of a caller's rights and every "current user": the
// account of the token it impersonates at SecurityImpersonation or above (an identification token only
// names its client), else the process's identity(). identity() stays what belongs to the process: its
// launch account, its process table entry, what CreateProcess hands down.
WINPLAT_EXPORT Identity effective_identity();
// Installed by the kernel's thread tokens: the identity the calling thread impersonates, if any.
using ImpersonationSource = std::optional<Identity> (*)();
void set_impersonation_source(ImpersonationSource source);
// Whether `user` is an administrator on this machine (machine.ini [users]).
WINPLAT_EXPORT bool is_admin(std::string_view user);
// The account's SID in string form: well-known SIDs for SYSTEM (S-1-5-18), LOCAL SERVICE (S-1-5-19) and
// NETWORK SERVICE (S-1-5-20); S-1-5-21-<machine>-500 for Administrator; local accounts get RIDs from
// 1001 in the order of machine.ini [users].
WINPLAT_EXPORT std::string user_sid(std::string_view user);

}  // namespace winplat::machine
