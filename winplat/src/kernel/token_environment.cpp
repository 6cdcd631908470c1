// CreateEnvironmentBlock: the environment a program of the token's user starts with, its folders laid
// out as this machine lays out the caller's own (a profile under C:\Users, the system account's under
// system32\config).
#include <userenv.h>

#include <algorithm>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/environment_store.h"
#include "kernel/api_guard.h"
#include "kernel/process_token.h"

namespace winplat::kernel::processes {
namespace {

using Variables = std::vector<std::pair<std::u16string, std::u16string>>;

// The machine's own variables, the same for every user.
constexpr const char16_t* kMachineNames[] = {u"ALLUSERSPROFILE",
                                             u"CommonProgramFiles",
                                             u"COMPUTERNAME",
                                             u"ComSpec",
                                             u"NUMBER_OF_PROCESSORS",
                                             u"OS",
                                             u"Path",
                                             u"PATHEXT",
                                             u"PROCESSOR_ARCHITECTURE",
                                             u"ProgramData",
                                             u"ProgramFiles",
                                             u"PUBLIC",
                                             u"SystemDrive",
                                             u"SystemRoot",
                                             u"windir"};

// The variables that name the user and their folders.
constexpr const char16_t* kUserNames[] = {u"USERNAME", u"USERDOMAIN", u"USERPROFILE", u"APPDATA", u"LOCALAPPDATA",
                                          u"TEMP",     u"TMP",        u"HOMEDRIVE",   u"HOMEPATH"};

bool is_one_of(std::u16string_view name, std::span<const char16_t* const> names) {
  return std::any_of(names.begin(), names.end(), [&](const char16_t* n) { return equal_nocase(name, n); });
}

Variables process_variables() {
  Variables vars;
  std::u16string block = environment::block();
  for (size_t at = 0; at < block.size() && block[at];) {
    size_t end = block.find(u'\0', at);
    std::u16string_view entry(block.data() + at, end - at);
    size_t eq = entry.find(u'=', 1);  // "=C:=C:\..." entries start with '='
    if (eq != std::u16string_view::npos) vars.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
    at = end + 1;
  }
  return vars;
}

void add_user(Variables& vars, const std::string& account) {
  const std::u16string user = from_utf8(account);
  const bool system = equal_nocase(user, u"SYSTEM");
  const std::u16string profile = system ? u"C:\\Windows\\system32\\config\\systemprofile" : u"C:\\Users\\" + user;
  const std::u16string temp = system ? u"C:\\Windows\\Temp" : profile + u"\\AppData\\Local\\Temp";
  auto computer = environment::get(u"COMPUTERNAME").value_or(u"");
  vars.insert(vars.end(), {{u"USERNAME", user},
                           {u"USERDOMAIN", computer},
                           {u"USERPROFILE", profile},
                           {u"APPDATA", profile + u"\\AppData\\Roaming"},
                           {u"LOCALAPPDATA", profile + u"\\AppData\\Local"},
                           {u"TEMP", temp},
                           {u"TMP", temp}});
  if (!system) vars.insert(vars.end(), {{u"HOMEDRIVE", u"C:"}, {u"HOMEPATH", profile.substr(2)}});
}

// "name=value\0...\0\0", sorted by name without case as Windows keeps a block.
std::u16string make_block(Variables vars) {
  std::stable_sort(vars.begin(), vars.end(),
                   [](const auto& a, const auto& b) { return compare_nocase(a.first, b.first) < 0; });
  std::u16string block;
  for (const auto& [name, value] : vars) block += name + u"=" + value + u'\0';
  block += u'\0';
  if (vars.empty()) block += u'\0';
  return block;
}

std::u16string environment_for(const machine::Identity* id, bool inherit) {
  Variables vars;
  for (auto& [name, value] : process_variables()) {
    bool machine_wide = is_one_of(name, kMachineNames);
    bool user_part = is_one_of(name, kUserNames);
    if (machine_wide || (inherit && !user_part)) vars.emplace_back(name, value);
  }
  if (id) add_user(vars, id->user);
  return make_block(std::move(vars));
}

struct Blocks {
  std::mutex lock;
  std::set<void*> live;
};

Blocks& blocks() {
  static auto* b = new Blocks;
  return *b;
}

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI CreateEnvironmentBlock(LPVOID* lpEnvironment, HANDLE hToken, BOOL bInherit) {
  return winplat::edge::call("CreateEnvironmentBlock", FALSE, [&]() -> BOOL {
    if (!lpEnvironment) return k::fail(ERROR_INVALID_PARAMETER);
    std::optional<winplat::machine::Identity> id;
    if (hToken) {
      auto token = kp::token_of(hToken);
      if (!token) return k::fail(ERROR_INVALID_HANDLE);
      if (!token->allows(TOKEN_QUERY)) return k::fail(ERROR_ACCESS_DENIED);
      id = token->identity();
    }
    std::u16string block = kp::environment_for(id ? &*id : nullptr, bInherit != FALSE);
    auto* copy = new char16_t[block.size()];
    std::copy(block.begin(), block.end(), copy);
    std::lock_guard guard(kp::blocks().lock);
    kp::blocks().live.insert(copy);
    *lpEnvironment = copy;
    return TRUE;
  });
}

WINBASEAPI BOOL WINAPI DestroyEnvironmentBlock(LPVOID lpEnvironment) {
  return winplat::edge::call("DestroyEnvironmentBlock", FALSE, [&]() -> BOOL {
    std::lock_guard guard(kp::blocks().lock);
    if (!kp::blocks().live.erase(lpEnvironment)) return k::fail(ERROR_INVALID_PARAMETER);
    delete[] static_cast<char16_t*>(lpEnvironment);
    return TRUE;
  });
}
