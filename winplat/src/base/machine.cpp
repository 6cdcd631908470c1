#include "base/machine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "base/api_edge.h"
#include "base/file_lock.h"
#include "base/ini_text.h"

namespace fs = std::filesystem;

namespace winplat {
namespace {

constexpr const char* kDefaultMachineIni =
    "; The simulated Windows machine. Missing keys take these defaults.\n"
    "[machine]\n"
    "ComputerName=ORBELL-PC\n"
    "AnsiCodePage=932\n"
    "TimeScale=1\n"
    "User=User\n"
    "Session=1\n"
    "\n"
    "[os]\n"
    "MajorVersion=10\n"
    "MinorVersion=0\n"
    "BuildNumber=22631\n"
    "PlatformId=2\n"
    "ServicePackMajor=0\n"
    "ServicePackMinor=0\n"
    "CSDVersion=\n"
    "ProductType=1\n"
    "SuiteMask=256\n"
    "Processor=ARM64\n"
    "\n"
    "; account=admin or account=user\n"
    "[users]\n"
    "User=admin\n"
    "Guest=user\n"
    "\n"
    "; function=error,after,times\n"
    "[faults]\n";

struct State {
  std::mutex lock;
  fs::path root;  // empty until first use
  std::vector<void (*)()> switch_hooks;
  // machine.ini cache, reloaded when the file changes
  IniText settings;
  struct timespec mtime{};
  off_t size = -1;
  // Fault switches are looked up on hot paths (every allocation): another process's edit of machine.ini
  // is noticed within this interval instead of costing a stat() per call.
  std::chrono::steady_clock::time_point next_check{};
};

constexpr auto kRecheckInterval = std::chrono::milliseconds(50);

State& state() {
  static auto* s = new State;
  return *s;
}

fs::path default_root() {
  if (const char* env = std::getenv("ORBELL_MACHINE"); env && *env) return fs::path(env);
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local/share/orbell/machine";
}

fs::path root_locked(State& s) {
  if (s.root.empty()) {
    s.root = fs::absolute(default_root());
    CreateMachine(s.root);
  }
  return s.root;
}

void refresh_settings_locked(State& s) {
  auto now = std::chrono::steady_clock::now();
  if (s.size >= 0 && now < s.next_check) return;
  s.next_check = now + kRecheckInterval;
  fs::path ini = root_locked(s) / "machine.ini";
  struct stat st{};
  if (::stat(ini.c_str(), &st) != 0) {
    if (s.size >= 0) edge::detail::machine_settings_changed();
    s.settings = IniText();
    s.size = -1;
    return;
  }
  if (st.st_size == s.size && st.st_mtim.tv_sec == s.mtime.tv_sec && st.st_mtim.tv_nsec == s.mtime.tv_nsec)
    return;
  std::ifstream in(ini, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  s.settings = IniText::parse(text.str());
  edge::detail::machine_settings_changed();
  s.mtime = st.st_mtim;
  s.size = st.st_size;
}

// Holds an exclusive lock on <root>/machine.ini.lock so writers in several processes do not interleave.
class MachineFileLock : public FileLock {
 public:
  explicit MachineFileLock(const fs::path& root) : FileLock(root / "machine.ini.lock", O_CREAT | O_RDWR) {}
};

}  // namespace

void CreateMachine(const fs::path& root) {
  std::error_code ec;
  for (const char* dir : {"drive_c/Windows/System32/spool/drivers", "drive_c/Windows/Inf", "drive_c/Windows/Temp",
                          "drive_c/Program Files", "drive_c/ProgramData", "drive_c/Users/Public", "spool", "run",
                          "devices", "log"})
    fs::create_directories(root / dir, ec);
  fs::path ini = root / "machine.ini";
  if (!fs::exists(ini)) {
    std::ofstream out(ini, std::ios::binary);
    out << kDefaultMachineIni;
  }
}

void UseMachine(const fs::path& root) {
  std::vector<void (*)()> hooks;
  {
    auto& s = state();
    std::lock_guard guard(s.lock);
    s.root = fs::absolute(root);
    CreateMachine(s.root);
    ::setenv("ORBELL_MACHINE", s.root.c_str(), 1);
    s.size = -1;
    hooks = s.switch_hooks;
    edge::detail::machine_settings_changed();
  }
  ClearFaults();
  for (auto hook : hooks) hook();
}

fs::path MachineRoot() {
  auto& s = state();
  std::lock_guard guard(s.lock);
  return root_locked(s);
}

void OnMachineSwitch(void (*reset)()) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.switch_hooks.push_back(reset);
}

std::string MachineSetting(std::string_view section, std::string_view key, std::string_view fallback) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  refresh_settings_locked(s);
  auto value = s.settings.get(section, key);
  return value ? *value : std::string(fallback);
}

std::vector<std::pair<std::string, std::string>> MachineSection(std::string_view section) {
  auto& s = state();
  std::lock_guard guard(s.lock);
  refresh_settings_locked(s);
  return s.settings.section(section);
}

std::vector<std::pair<std::string, std::string>> MachineUsers() { return MachineSection("users"); }

int MachineSettingInt(std::string_view section, std::string_view key, int fallback) {
  std::string v = MachineSetting(section, key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 0);
  return end && *end == '\0' ? static_cast<int>(n) : fallback;
}

void SetMachineSetting(std::string_view section, std::string_view key, std::string_view value) {
  fs::path root = MachineRoot();
  MachineFileLock file_lock(root);
  fs::path ini = root / "machine.ini";
  std::string text;
  {
    std::ifstream in(ini, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    text = ss.str();
  }
  IniText doc = IniText::parse(text);
  doc.set(section, key, value);
  fs::path tmp = ini;
  tmp += ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << doc.serialize();
  }
  fs::rename(tmp, ini);
  auto& s = state();
  std::lock_guard guard(s.lock);
  s.size = -1;
  edge::detail::machine_settings_changed();
}

namespace machine {

fs::path root() { return MachineRoot(); }
fs::path drive_c() { return root() / "drive_c"; }
fs::path run_dir() { return root() / "run"; }
fs::path log_dir() { return root() / "log"; }
fs::path spool_dir() { return root() / "spool"; }
fs::path devices_dir() { return root() / "devices"; }

Identity identity() {
  Identity id;
  const char* user = std::getenv("ORBELL_USER");
  id.user = user && *user ? user : MachineSetting("machine", "User", "User");
  const char* session = std::getenv("ORBELL_SESSION");
  id.session = session && *session ? static_cast<DWORD>(std::strtoul(session, nullptr, 10))
                                   : static_cast<DWORD>(MachineSettingInt("machine", "Session", 1));
  id.admin = is_admin(id.user);
  return id;
}

namespace {
std::atomic<ImpersonationSource> impersonation_source{nullptr};
}  // namespace

void set_impersonation_source(ImpersonationSource source) { impersonation_source.store(source); }

Identity effective_identity() {
  if (ImpersonationSource source = impersonation_source.load())
    if (auto id = source()) return *id;
  return identity();
}

bool is_admin(std::string_view user) {
  std::string upper;
  for (char c : user) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "SYSTEM" || upper == "ADMINISTRATOR") return true;
  std::string role = MachineSetting("users", user, "user");
  for (auto& c : role) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return role == "admin";
}

std::string user_sid(std::string_view user) {
  std::string upper;
  for (char c : user) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper == "SYSTEM" || upper == "LOCALSYSTEM") return "S-1-5-18";
  if (upper == "LOCAL SERVICE" || upper == "LOCALSERVICE") return "S-1-5-19";
  if (upper == "NETWORK SERVICE" || upper == "NETWORKSERVICE") return "S-1-5-20";
  const std::string machine_part = "S-1-5-21-1004336348-1177238915-682003330-";
  if (upper == "ADMINISTRATOR") return machine_part + "500";
  unsigned rid = 1001;
  for (const auto& [name, role] : MachineUsers()) {
    std::string n;
    for (char c : name) n += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (n == upper) return machine_part + std::to_string(rid);
    ++rid;
  }
  // An account not listed: a stable RID from its name, above the listed ones.
  unsigned hash = 2166136261u;
  for (char c : upper) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return machine_part + std::to_string(10000 + hash % 90000);
}

}  // namespace machine
}  // namespace winplat
