#include "files/default_descriptors.h"

#include "base/machine.h"
#include "base/utf16.h"

namespace winplat::files {
namespace {

// SYSTEM and Administrators control everything they are given; users read and run (0x1200a9).
constexpr char16_t kOwners[] = u"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
constexpr char16_t kUsersRead[] = u"(A;OICI;0x1200a9;;;BU)";
// Folders where users put their own files: they may add files and folders anywhere below, and what
// they create is theirs alone (CREATOR OWNER), only readable by other users.
constexpr char16_t kUsersAdd[] = u"(A;OICI;0x1200a9;;;BU)(A;CI;DCLC;;;BU)(A;OICIIO;FA;;;CO)";
// The folders every signed-in user shares: interactive users and services change anything in them
// (0x1301bf: read, write, run and delete), everyone reads.
constexpr char16_t kShared[] = u"(A;OICI;0x1301bf;;;IU)(A;OICI;0x1301bf;;;SU)(A;OICI;0x1200a9;;;WD)";

struct Rule {
  std::u16string_view path;
  std::u16string_view users;  // what users get beyond kOwners
};

// Everything not named here inherits from C:\ (or from these): C:\ lets signed-in users create folders
// and makes what is created below it theirs to change, as a Windows system drive does.
constexpr Rule kRules[] = {
    {u"C:\\", u"(A;OICI;0x1200a9;;;BU)(A;;LC;;;AU)(A;OICIIO;0x1301bf;;;AU)"},
    {u"C:\\Windows", kUsersRead},
    {u"C:\\Windows\\Temp", u"(A;CI;0x1200af;;;BU)(A;OICIIO;FA;;;CO)"},
    {u"C:\\Program Files", kUsersRead},
    {u"C:\\Program Files (x86)", kUsersRead},
    {u"C:\\ProgramData", kUsersAdd},
    {u"C:\\Users", kUsersRead},
    {u"C:\\Users\\Public", kShared},
};

constexpr std::u16string_view kProfiles = u"C:\\Users\\";

}  // namespace

std::optional<std::u16string> default_sddl(std::u16string_view full) {
  for (const auto& r : kRules)
    if (equal_nocase(full, r.path)) return u"D:P" + std::u16string(kOwners) + std::u16string(r.users);
  // A profile folder C:\Users\<name> belongs to its account.
  if (full.size() > kProfiles.size() && equal_nocase(full.substr(0, kProfiles.size()), kProfiles) &&
      full.find(u'\\', kProfiles.size()) == std::u16string_view::npos) {
    std::string sid = machine::user_sid(to_utf8(full.substr(kProfiles.size())));
    return u"D:P" + std::u16string(kOwners) + u"(A;OICI;FA;;;" + from_utf8(sid) + u")";
  }
  return std::nullopt;
}

}  // namespace winplat::files
