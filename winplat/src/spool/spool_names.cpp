#include "spool/spool_names.h"

#include <winplat/control.h>

#include <array>
#include <atomic>
#include <cctype>
#include <filesystem>

#include "base/paths.h"
#include "base/utf16.h"
#include "registry/reg_key.h"
#include "registry/session.h"

namespace winplat::spool {

using registry::RegKey;

namespace {

constexpr std::array<Environment, 3> kEnvironments{{
    {u"Windows ARM64", u"ARM64"},
    {u"Windows x64", u"x64"},
    {u"Windows NT x86", u"W32X86"},
}};

struct ProcessorRow {
  std::string_view processor;
  size_t environment;
};
constexpr std::array<ProcessorRow, 5> kProcessors{{
    {"ARM64", 0}, {"AMD64", 1}, {"X64", 1}, {"X86", 2}, {"INTEL", 2},
}};

// The local ports of a fresh installation and their configuration strings.
constexpr std::array<std::pair<std::u16string_view, std::u16string_view>, 10> kDefaultPorts{{
    {u"COM1:", u"9600,n,8,1"},
    {u"COM2:", u"9600,n,8,1"},
    {u"COM3:", u"9600,n,8,1"},
    {u"COM4:", u"9600,n,8,1"},
    {u"FILE:", u""},
    {u"LPT1:", u""},
    {u"LPT2:", u""},
    {u"LPT3:", u""},
    {u"nul:", u""},
    {u"PORTPROMPT:", u""},
}};

std::atomic<bool> g_seeded{false};
const bool g_reset_hook = (OnMachineSwitch([] { g_seeded = false; }), true);

void make_folder(std::u16string_view windows_path) {
  if (auto host = paths::to_host(windows_path)) {
    std::error_code ec;
    std::filesystem::create_directories(*host, ec);
  }
}

// Every key and value the seeding writes is there already: a machine's later processes only read.
bool registry_seeded() {
  registry::ReadBatch batch;
  auto printers = RegKey::open(HKEY_LOCAL_MACHINE, kPrintersKey);
  if (!printers || !printers->value(u"DefaultSpoolDirectory") || !RegKey::open(HKEY_LOCAL_MACHINE, kMonitorsKey) ||
      !RegKey::open(HKEY_LOCAL_MACHINE, kPortsKey))
    return false;
  for (const auto& env : kEnvironments) {
    auto k = RegKey::open(HKEY_LOCAL_MACHINE, std::u16string(kEnvironmentsKey) + u"\\" + std::u16string(env.name));
    if (!k || k->text(u"Directory") != env.dir || !RegKey::open(HKEY_LOCAL_MACHINE, drivers_key(env))) return false;
  }
  return true;
}

void seed_registry() {
  if (registry_seeded()) return;
  if (auto printers = RegKey::create(HKEY_LOCAL_MACHINE, kPrintersKey)) {
    if (!printers->value(u"DefaultSpoolDirectory")) printers->set_text(u"DefaultSpoolDirectory", kDefaultSpoolDirectory);
  }
  for (const auto& env : kEnvironments) {
    std::u16string key = std::u16string(kEnvironmentsKey) + u"\\" + std::u16string(env.name);
    if (auto k = RegKey::create(HKEY_LOCAL_MACHINE, key)) k->set_text(u"Directory", env.dir);
    RegKey::create(HKEY_LOCAL_MACHINE, drivers_key(env));
  }
  RegKey::create(HKEY_LOCAL_MACHINE, kMonitorsKey);
  RegKey existing;
  if (RegKey::open(HKEY_LOCAL_MACHINE, kPortsKey, existing) == ERROR_FILE_NOT_FOUND) {
    if (auto ports = RegKey::create(HKEY_LOCAL_MACHINE, kPortsKey))
      for (const auto& [name, config] : kDefaultPorts) ports->set_text(name, config);
  }
}

}  // namespace

std::optional<Environment> find_environment(const WCHAR* name) {
  std::u16string_view wanted = wview(name);
  if (wanted.empty()) return local_environment();
  for (const auto& env : kEnvironments)
    if (equal_nocase(env.name, wanted)) return env;
  return std::nullopt;
}

Environment local_environment() {
  std::string processor = MachineSetting("os", "Processor", "ARM64");
  for (auto& c : processor) c = char(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& row : kProcessors)
    if (row.processor == processor) return kEnvironments[row.environment];
  return kEnvironments[0];
}

std::u16string driver_directory(const Environment& env) {
  return std::u16string(kDriversRoot) + u"\\" + std::u16string(env.dir);
}

std::u16string driver_files_directory(const Environment& env) {
  return driver_directory(env) + u"\\" + std::u16string(u"3");
}

std::u16string drivers_key(const Environment& env) {
  return std::u16string(kEnvironmentsKey) + u"\\" + std::u16string(env.name) + u"\\Drivers\\Version-3";
}

std::u16string computer_name() { return from_utf8(MachineSetting("machine", "ComputerName", "ORBELL-PC")); }

std::u16string server_unc() { return u"\\\\" + computer_name(); }

bool is_local_server(const WCHAR* name) {
  std::u16string_view n = wview(name);
  return n.empty() || equal_nocase(n, server_unc());
}

PrinterName parse_printer_name(std::u16string_view name) {
  PrinterName out;
  if (auto comma = name.find(u','); comma != std::u16string_view::npos) {
    out.option = std::u16string(name.substr(comma + 1));
    name = name.substr(0, comma);
  }
  if (name.starts_with(u"\\\\")) {
    auto slash = name.find(u'\\', 2);
    std::u16string_view server = name.substr(0, slash);
    out.local = equal_nocase(server, server_unc());
    if (slash == std::u16string_view::npos) {
      out.server_only = true;
      return out;
    }
    name = name.substr(slash + 1);
  }
  out.server_only = name.empty() && out.option.empty();
  out.printer = std::u16string(name);
  return out;
}

void ensure_state() {
  if (g_seeded.load()) return;
  seed_registry();
  make_folder(kDefaultSpoolDirectory);
  for (const auto& env : kEnvironments) {
    make_folder(driver_files_directory(env));
    make_folder(std::u16string(kPrtProcsRoot) + u"\\" + std::u16string(env.dir));
  }
  g_seeded = true;
}

}  // namespace winplat::spool
