#include "spoolsv/monitor_library.h"

#include <cstring>

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/spool_names.h"
#include "spoolsv/monitor_reg.h"

namespace winplat::spoolsv {
namespace {

// The monitor's library file: a plain file name in System32, never a path of the caller's choosing.
bool library_path(const registry::RegKey& key, std::u16string& path) {
  auto driver = key.find_text(u"Driver");
  if (!driver || driver->empty() || driver->find_first_of(u"\\/:") != std::u16string::npos) return false;
  WCHAR system[MAX_PATH];
  UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return false;
  path = std::u16string(system, n) + u"\\" + *driver;
  return true;
}

// The bytes of a table of `size` that hold whole members: an older spooler's table (148 bytes) ends
// inside the Shutdown member, which then is not there at all.
size_t table_bytes(DWORD size) {
  constexpr size_t kFirst = offsetof(MONITOR2, pfnEnumPorts), kMember = sizeof(void*);
  size_t whole = size < kFirst ? 0 : kFirst + (size - kFirst) / kMember * kMember;
  return std::min(whole, sizeof(MONITOR2));
}

// The calls every despooled job needs; a language monitor has OpenPortEx in place of OpenPort.
bool usable(const MONITOR2& t) {
  return (t.pfnOpenPort || t.pfnOpenPortEx) && t.pfnStartDocPort && t.pfnWritePort && t.pfnEndDocPort &&
         t.pfnClosePort;
}

template <class Info>
std::vector<spool::PortEntry> enum_level(const MONITOR2& t, HANDLE monitor, DWORD level) {
  std::vector<spool::PortEntry> out;
  DWORD needed = 0, returned = 0;
  t.pfnEnumPorts(monitor, nullptr, level, nullptr, 0, &needed, &returned);
  // A monitor that sizes its answer wrongly gets a few more tries, never an endless loop.
  for (int attempt = 0; attempt < 3 && needed; ++attempt) {
    std::vector<BYTE> buffer(needed);
    returned = 0;
    if (!t.pfnEnumPorts(monitor, nullptr, level, buffer.data(), needed, &needed, &returned)) continue;
    size_t fits = buffer.size() / sizeof(Info);
    const auto* info = reinterpret_cast<const Info*>(buffer.data());
    for (DWORD i = 0; i < returned && i < fits; ++i) {
      spool::PortEntry e;
      if constexpr (std::is_same_v<Info, PORT_INFO_2W>) {
        e.name = wview(info[i].pPortName);
        e.description = wview(info[i].pDescription);
        e.type = info[i].fPortType;
      } else {
        e.name = wview(info[i].pName);
        e.type = PORT_TYPE_WRITE;
      }
      if (!e.name.empty()) out.push_back(std::move(e));
    }
    break;
  }
  return out;
}

}  // namespace

std::unique_ptr<MonitorLibrary> MonitorLibrary::load(std::u16string_view name, DWORD& error) {
  std::unique_ptr<MonitorLibrary> m(new MonitorLibrary);
  m->name_ = name;
  std::u16string key_path = std::u16string(spool::kMonitorsKey) + u"\\" + m->name_;
  // The object keeps the key open: it is the monitor's registry root for as long as it is loaded.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_ALL_ACCESS, &m->key_) != ERROR_SUCCESS) {
    m->key_ = nullptr;
    error = ERROR_UNKNOWN_PRINT_MONITOR;
    return nullptr;
  }
  std::u16string path;
  if (!library_path(registry::RegKey::open(m->key_, u"").value_or(registry::RegKey()), path)) {
    error = ERROR_INVALID_PRINT_MONITOR;
    return nullptr;
  }
  m->module_ = LoadLibraryW(path.c_str());
  if (!m->module_) {
    error = GetLastError() ? GetLastError() : ERROR_MOD_NOT_FOUND;
    return nullptr;
  }
  auto init = reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(m->module_, "InitializePrintMonitor2"));
  if (!init) {
    error = ERROR_INVALID_PRINT_MONITOR;
    return nullptr;
  }
  m->init_ = MONITORINIT{sizeof(MONITORINIT), nullptr, m->key_, monitor_registry_calls(), TRUE, nullptr};
  SetLastError(ERROR_SUCCESS);
  LPMONITOR2 table = init(&m->init_, &m->monitor_);
  if (!table || table->cbSize < offsetof(MONITOR2, pfnEnumPorts)) {
    error = GetLastError() ? GetLastError() : ERROR_INVALID_PRINT_MONITOR;
    return nullptr;
  }
  std::memcpy(&m->table_, table, table_bytes(table->cbSize));
  if (!usable(m->table_)) {
    error = ERROR_INVALID_PRINT_MONITOR;
    return nullptr;
  }
  return m;
}

MonitorLibrary::~MonitorLibrary() {
  if (monitor_ && table_.pfnShutdown) table_.pfnShutdown(monitor_);
  if (module_) FreeLibrary(module_);
  if (key_) RegCloseKey(key_);
}

std::vector<spool::PortEntry> MonitorLibrary::ports() const {
  if (!table_.pfnEnumPorts) return {};
  auto out = enum_level<PORT_INFO_2W>(table_, monitor_, 2);
  if (out.empty()) out = enum_level<PORT_INFO_1W>(table_, monitor_, 1);
  for (auto& e : out) {
    e.monitor = name_;
    if (e.description.empty()) e.description = name_;
  }
  return out;
}

bool MonitorLibrary::has_port(std::u16string_view port) const {
  for (const auto& e : ports())
    if (equal_nocase(e.name, port)) return true;
  return false;
}

}  // namespace winplat::spoolsv
