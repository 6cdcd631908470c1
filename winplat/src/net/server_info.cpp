// NetServerGetInfo levels 100 and 101: this machine ([machine] ServerType, ServerComment, the [os]
// version) and the servers machine.ini [servers] names (<name>=<type>[,<comment>]), e.g. a cluster.
#include <lm.h>
#include <winplat/control.h>

#include <cstring>
#include <optional>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "net/api_buffers.h"
#include <winplat/control.h>

namespace {

struct ServerFacts {
  std::u16string name;
  DWORD type = 0;
  std::u16string comment;
  DWORD major = 0, minor = 0;
};

DWORD number_setting(const std::string& text, DWORD fallback) {
  if (text.empty()) return fallback;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  return end && *end == '\0' ? static_cast<DWORD>(v) : fallback;
}

std::u16string computer_name() {
  WCHAR name[64] = {};
  DWORD size = 64;
  return ::GetComputerNameW(name, &size) ? std::u16string(name, size) : std::u16string(u"ORBELL-PC");
}

ServerFacts local_server() {
  ServerFacts f;
  f.name = computer_name();
  bool workstation = winplat::MachineSettingInt("os", "ProductType", 1) == 1;
  DWORD fallback = SV_TYPE_WORKSTATION | SV_TYPE_SERVER | SV_TYPE_NT | (workstation ? 0u : SV_TYPE_SERVER_NT);
  f.type = number_setting(winplat::MachineSetting("machine", "ServerType"), fallback);
  f.comment = winplat::from_utf8(winplat::MachineSetting("machine", "ServerComment"));
  f.major = static_cast<DWORD>(winplat::MachineSettingInt("os", "MajorVersion", 10));
  f.minor = static_cast<DWORD>(winplat::MachineSettingInt("os", "MinorVersion", 0));
  return f;
}

std::optional<ServerFacts> listed_server(std::u16string_view name) {
  for (const auto& [key, value] : winplat::MachineSection("servers")) {
    if (!winplat::equal_nocase(winplat::from_utf8(key), name)) continue;
    ServerFacts f = local_server();
    f.name = winplat::from_utf8(key);
    size_t comma = value.find(',');
    f.type = number_setting(value.substr(0, comma), 0);
    f.comment = comma == std::string::npos ? u"" : winplat::from_utf8(value.substr(comma + 1));
    return f;
  }
  return std::nullopt;
}

// NULL, "", the computer name and "\\<computer name>" are this machine.
std::optional<ServerFacts> find_server(const WCHAR* servername) {
  std::u16string_view name = winplat::wview(servername);
  if (name.size() > 2 && name.substr(0, 2) == u"\\\\") name.remove_prefix(2);
  ServerFacts local = local_server();
  if (name.empty() || winplat::equal_nocase(name, local.name)) return local;
  return listed_server(name);
}

WCHAR* put_string(BYTE*& at, const std::u16string& s) {
  auto* out = reinterpret_cast<WCHAR*>(at);
  std::memcpy(out, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
  at += (s.size() + 1) * sizeof(WCHAR);
  return out;
}

// The record first, its strings after it, all in one block.
NET_API_STATUS pack(const ServerFacts& f, DWORD level, LPBYTE* out) {
  size_t head = level == 100 ? sizeof(SERVER_INFO_100) : sizeof(SERVER_INFO_101);
  size_t bytes = head + (f.name.size() + 1 + f.comment.size() + 1) * sizeof(WCHAR);
  auto* block = static_cast<BYTE*>(winplat::net::buffer_alloc(winplat::net::BufferFamily::kNetApi, bytes));
  if (!block) return ERROR_NOT_ENOUGH_MEMORY;
  BYTE* strings = block + head;
  if (level == 100) {
    auto* info = reinterpret_cast<SERVER_INFO_100*>(block);
    *info = {PLATFORM_ID_NT, put_string(strings, f.name)};
  } else {
    auto* info = reinterpret_cast<SERVER_INFO_101*>(block);
    LMSTR name = put_string(strings, f.name);
    *info = {PLATFORM_ID_NT, name, f.major & MAJOR_VERSION_MASK, f.minor, f.type, put_string(strings, f.comment)};
  }
  *out = block;
  return NERR_Success;
}

}  // namespace

NET_API_STATUS NET_API_FUNCTION NetServerGetInfo(LMSTR servername, DWORD level, LPBYTE* bufptr) {
  return winplat::edge::status("NetServerGetInfo", [&]() -> NET_API_STATUS {
  if (!bufptr) return ERROR_INVALID_PARAMETER;
  *bufptr = nullptr;
  if (level != 100 && level != 101) return ERROR_INVALID_LEVEL;
  auto server = find_server(servername);
  if (!server) return ERROR_BAD_NETPATH;
  return pack(*server, level, bufptr);
  });
}

NET_API_STATUS NET_API_FUNCTION NetApiBufferFree(LPVOID Buffer) {
  return winplat::edge::status("NetApiBufferFree", [&]() -> NET_API_STATUS {
  if (!Buffer) return NERR_Success;
  return winplat::net::buffer_free(winplat::net::BufferFamily::kNetApi, Buffer) ? NERR_Success
                                                                                : ERROR_INVALID_PARAMETER;
  });
}
