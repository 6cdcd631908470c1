// What a fresh machine's registry holds before anything is installed.
#include <winplat/control.h>

#include <cstring>

#include "base/machine.h"
#include "base/utf16.h"
#include "registry/hives.h"

namespace winplat::registry {
namespace {

constexpr const char16_t* kKeys[] = {
    u"MACHINE\\HARDWARE\\DESCRIPTION\\System",
    u"MACHINE\\SOFTWARE\\Classes",
    u"MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    u"MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
    u"MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion",
    u"MACHINE\\SOFTWARE\\Policies",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Environments",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Enum",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Hardware Profiles\\Current",
    u"MACHINE\\SYSTEM\\CurrentControlSet\\Services",
    u"USER\\.DEFAULT\\Software",
};

// Product names by version, as the machine's registry reports them (workstation, server).
struct ProductName {
  int major, minor, min_build;
  const char* workstation;
  const char* server;
};
constexpr ProductName kProducts[] = {
    {10, 0, 20348, "Windows 10 Pro", "Windows Server 2022 Standard"},
    {10, 0, 17763, "Windows 10 Pro", "Windows Server 2019 Standard"},
    {10, 0, 0, "Windows 10 Pro", "Windows Server 2016 Standard"},
    {6, 3, 0, "Windows 8.1 Pro", "Windows Server 2012 R2 Standard"},
    {6, 2, 0, "Windows 8 Pro", "Windows Server 2012 Standard"},
    {6, 1, 0, "Windows 7 Professional", "Windows Server 2008 R2 Standard"},
    {6, 0, 0, "Windows Vista Business", "Windows Server 2008 Standard"},
};

struct SkeletonValue {
  const char16_t* key;
  std::u16string name;
  DWORD type;
  std::vector<BYTE> data;
};

std::vector<BYTE> sz(std::string_view utf8) {
  std::u16string s = from_utf8(utf8);
  std::vector<BYTE> out((s.size() + 1) * 2, 0);
  std::memcpy(out.data(), s.data(), s.size() * 2);
  return out;
}

std::vector<BYTE> dword(DWORD v) {
  std::vector<BYTE> out(4);
  std::memcpy(out.data(), &v, 4);
  return out;
}

std::string product_name(int major, int minor, int build, bool server) {
  std::string configured = MachineSetting("os", "ProductName");
  if (!configured.empty()) return configured;
  for (const auto& p : kProducts)
    if (p.major == major && p.minor == minor && build >= p.min_build) return server ? p.server : p.workstation;
  return "Windows";
}

std::vector<SkeletonValue> skeleton_values() {
  int major = MachineSettingInt("os", "MajorVersion", 10);
  int minor = MachineSettingInt("os", "MinorVersion", 0);
  int build = MachineSettingInt("os", "BuildNumber", 22631);
  bool server = MachineSettingInt("os", "ProductType", 1) != 1;
  // Since 6.3, CurrentVersion stays "6.3"; the real numbers are in the two DWORDs.
  std::string version = major >= 10 ? "6.3" : std::to_string(major) + "." + std::to_string(minor);
  const char16_t* nt = u"MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  const char16_t* win = u"MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
  const char16_t* name = u"MACHINE\\SYSTEM\\CurrentControlSet\\Control\\ComputerName\\ComputerName";
  std::vector<SkeletonValue> v = {
      {nt, u"ProductName", REG_SZ, sz(product_name(major, minor, build, server))},
      {nt, u"CurrentBuild", REG_SZ, sz(std::to_string(build))},
      {nt, u"CurrentBuildNumber", REG_SZ, sz(std::to_string(build))},
      {nt, u"CurrentVersion", REG_SZ, sz(version)},
      {nt, u"InstallationType", REG_SZ, sz(server ? "Server" : "Client")},
      {nt, u"SystemRoot", REG_SZ, sz("C:\\Windows")},
      {win, u"ProgramFilesDir", REG_SZ, sz("C:\\Program Files")},
      {win, u"CommonFilesDir", REG_SZ, sz("C:\\Program Files\\Common Files")},
      {win, u"ProgramFilesPath", REG_EXPAND_SZ, sz("%ProgramFiles%")},
      {name, u"ComputerName", REG_SZ, sz(MachineSetting("machine", "ComputerName", "ORBELL-PC"))},
  };
  if (major >= 10) {
    v.push_back({nt, u"CurrentMajorVersionNumber", REG_DWORD, dword(static_cast<DWORD>(major))});
    v.push_back({nt, u"CurrentMinorVersionNumber", REG_DWORD, dword(static_cast<DWORD>(minor))});
  }
  std::string csd = MachineSetting("os", "CSDVersion");
  if (!csd.empty()) v.push_back({nt, u"CSDVersion", REG_SZ, sz(csd)});
  return v;
}

// Creates each missing key of a backslash-separated path from a root; returns the last one.
KeyId ensure_path(Store& store, std::u16string_view path) {
  KeyId id = 0;
  while (!path.empty()) {
    size_t cut = path.find(u'\\');
    std::u16string_view part = path.substr(0, cut);
    auto child = store.find_child(id, part);
    id = child ? *child : store.add_child(id, part, u"", false);
    path = cut == std::u16string_view::npos ? std::u16string_view() : path.substr(cut + 1);
  }
  return id;
}

}  // namespace

void ensure_skeleton(Store& store) {
  if (store.meta("skeleton")) return;
  for (const char16_t* path : kKeys) ensure_path(store, path);
  for (const auto& v : skeleton_values()) {
    KeyId key = ensure_path(store, v.key);
    if (!store.value(key, v.name)) store.set_value(key, v.name, v.type, v.data);
  }
  for (const char* account : {"SYSTEM", "LOCAL SERVICE", "NETWORK SERVICE"})
    ensure_user_hive(store, machine::user_sid(account));
  for (const auto& [account, role] : MachineUsers()) ensure_user_hive(store, machine::user_sid(account));
  store.set_meta("skeleton", "1");
}

void ensure_user_hive(Store& store, const std::string& sid) {
  std::u16string base = u"USER\\" + from_utf8(sid);
  for (const char16_t* sub : {u"Software", u"Environment", u"Printers", u"Control Panel"})
    ensure_path(store, base + u"\\" + sub);
}

}  // namespace winplat::registry
