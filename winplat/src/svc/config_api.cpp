// ChangeServiceConfig2W, QueryServiceConfig2W and QueryServiceConfigW.
#include <windows.h>
#include <winplat/control.h>

#include "base/api_edge.h"
#include "base/multi_sz.h"
#include "kernel/api_guard.h"
#include "svc/database.h"
#include "svc/out_buffer.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

// A list as OutBuffer::put writes it: the terminator put adds ends the list; an empty list still gets two.
std::u16string multi_for_put(const std::vector<std::u16string>& items) {
  auto list = join_multi_sz(items);
  if (!items.empty()) list.pop_back();
  return list;
}

DWORD change(const Service& s, DWORD level, LPVOID info) {
  const std::u16string& name = s.config.name;
  switch (level) {
    case SERVICE_CONFIG_DESCRIPTION: {
      auto* d = static_cast<SERVICE_DESCRIPTIONW*>(info);
      if (!d->lpDescription) return ERROR_SUCCESS;  // no change
      if (!*d->lpDescription) return static_cast<DWORD>(delete_value(name, u"Description"));
      return static_cast<DWORD>(set_text(name, u"Description", d->lpDescription));
    }
    case SERVICE_CONFIG_DELAYED_AUTO_START_INFO: {
      auto* d = static_cast<SERVICE_DELAYED_AUTO_START_INFO*>(info);
      if (d->fDelayedAutostart && s.config.start != SERVICE_AUTO_START) return ERROR_INVALID_PARAMETER;
      return static_cast<DWORD>(set_dword(name, u"DelayedAutostart", d->fDelayedAutostart ? 1 : 0));
    }
    case SERVICE_CONFIG_SERVICE_SID_INFO: {
      DWORD type = static_cast<SERVICE_SID_INFO*>(info)->dwServiceSidType;
      if (type != SERVICE_SID_TYPE_NONE && type != SERVICE_SID_TYPE_UNRESTRICTED && type != SERVICE_SID_TYPE_RESTRICTED)
        return ERROR_INVALID_PARAMETER;
      return static_cast<DWORD>(set_dword(name, u"ServiceSidType", type));
    }
    case SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO: {
      auto* p = static_cast<SERVICE_REQUIRED_PRIVILEGES_INFOW*>(info);
      auto privileges = split_multi_sz(p->pmszRequiredPrivileges);
      if (privileges.empty()) return static_cast<DWORD>(delete_value(name, u"RequiredPrivileges"));
      return static_cast<DWORD>(set_list(name, u"RequiredPrivileges", privileges));
    }
  }
  return ERROR_INVALID_LEVEL;
}

BOOL change_config2(SC_HANDLE h, DWORD level, LPVOID info) {
  auto object = service_of(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  if (!(object->access & SERVICE_CHANGE_CONFIG)) return kernel::fail(ERROR_ACCESS_DENIED);
  if (!info) return TRUE;  // nothing to change
  DatabaseLock lock;
  auto s = find_service(object->name);
  if (!s) return kernel::fail(ERROR_SERVICE_DOES_NOT_EXIST);
  if (s->config.marked_for_delete) return kernel::fail(ERROR_SERVICE_MARKED_FOR_DELETE);
  if (DWORD e = change(*s, level, info)) return kernel::fail(e);
  return TRUE;
}

// The bytes a level's record takes with its strings, and the writer that fills it.
DWORD config2_size(const Config& c, DWORD level) {
  switch (level) {
    case SERVICE_CONFIG_DESCRIPTION:
      return sizeof(SERVICE_DESCRIPTIONW) + (c.description ? chars_of(*c.description) * sizeof(WCHAR) : 0);
    case SERVICE_CONFIG_DELAYED_AUTO_START_INFO:
      return sizeof(SERVICE_DELAYED_AUTO_START_INFO);
    case SERVICE_CONFIG_SERVICE_SID_INFO:
      return sizeof(SERVICE_SID_INFO);
    case SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO:
      return sizeof(SERVICE_REQUIRED_PRIVILEGES_INFOW) + chars_of(multi_for_put(c.privileges)) * sizeof(WCHAR);
  }
  return 0;
}

void write_config2(const Config& c, DWORD level, OutBuffer& out) {
  switch (level) {
    case SERVICE_CONFIG_DESCRIPTION: {
      auto* d = static_cast<SERVICE_DESCRIPTIONW*>(out.take_front(sizeof(SERVICE_DESCRIPTIONW)));
      d->lpDescription = c.description ? out.put(*c.description) : nullptr;
      break;
    }
    case SERVICE_CONFIG_DELAYED_AUTO_START_INFO:
      static_cast<SERVICE_DELAYED_AUTO_START_INFO*>(out.take_front(sizeof(SERVICE_DELAYED_AUTO_START_INFO)))
          ->fDelayedAutostart = c.delayed_auto_start != 0;
      break;
    case SERVICE_CONFIG_SERVICE_SID_INFO:
      static_cast<SERVICE_SID_INFO*>(out.take_front(sizeof(SERVICE_SID_INFO)))->dwServiceSidType = c.sid_type;
      break;
    case SERVICE_CONFIG_REQUIRED_PRIVILEGES_INFO: {
      auto* p =
          static_cast<SERVICE_REQUIRED_PRIVILEGES_INFOW*>(out.take_front(sizeof(SERVICE_REQUIRED_PRIVILEGES_INFOW)));
      p->pmszRequiredPrivileges = out.put(multi_for_put(c.privileges));
      break;
    }
  }
}

std::optional<Config> config_for_query(SC_HANDLE h, DWORD& error) {
  auto object = service_of(h);
  if (!object) return error = ERROR_INVALID_HANDLE, std::nullopt;
  if (!(object->access & SERVICE_QUERY_CONFIG)) return error = ERROR_ACCESS_DENIED, std::nullopt;
  DatabaseLock lock;
  auto s = find_service(object->name);
  if (!s) return error = ERROR_SERVICE_DOES_NOT_EXIST, std::nullopt;
  return s->config;
}

BOOL query_config2(SC_HANDLE h, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  DWORD error = ERROR_SUCCESS;
  auto c = config_for_query(h, error);
  if (!c) return kernel::fail(error);
  DWORD bytes = config2_size(*c, level);
  if (!bytes) return kernel::fail(ERROR_INVALID_LEVEL);
  if (!needed) return kernel::fail(ERROR_INVALID_PARAMETER);
  *needed = bytes;
  if (!buffer || size < bytes) return kernel::fail(ERROR_INSUFFICIENT_BUFFER);
  OutBuffer out(buffer, bytes);
  write_config2(*c, level, out);
  return TRUE;
}

BOOL query_config(SC_HANDLE h, LPQUERY_SERVICE_CONFIGW buffer, DWORD size, LPDWORD needed) {
  DWORD error = ERROR_SUCCESS;
  auto c = config_for_query(h, error);
  if (!c) return kernel::fail(error);
  if (!needed) return kernel::fail(ERROR_INVALID_PARAMETER);
  auto dependencies = multi_for_put(c->dependencies);
  const std::u16string group;
  size_t chars = chars_of(c->image_path) + chars_of(group) + chars_of(dependencies) + chars_of(c->object_name) +
                 chars_of(c->display_name);
  DWORD bytes = static_cast<DWORD>(sizeof(QUERY_SERVICE_CONFIGW) + chars * sizeof(WCHAR));
  *needed = bytes;
  if (!buffer || size < bytes) return kernel::fail(ERROR_INSUFFICIENT_BUFFER);
  OutBuffer out(reinterpret_cast<LPBYTE>(buffer), bytes);
  auto* q = static_cast<LPQUERY_SERVICE_CONFIGW>(out.take_front(sizeof(QUERY_SERVICE_CONFIGW)));
  q->dwServiceType = c->type;
  q->dwStartType = c->start;
  q->dwErrorControl = c->error_control;
  q->dwTagId = 0;
  q->lpBinaryPathName = out.put(c->image_path);
  q->lpLoadOrderGroup = out.put(group);
  q->lpDependencies = out.put(dependencies);
  q->lpServiceStartName = out.put(c->object_name);
  q->lpDisplayName = out.put(c->display_name);
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

namespace svc = winplat::svc;

WINBASEAPI BOOL WINAPI ChangeServiceConfig2W(SC_HANDLE hService, DWORD dwInfoLevel, LPVOID lpInfo) {
  return winplat::edge::call("ChangeServiceConfig2W", FALSE,
                             [&] { return svc::change_config2(hService, dwInfoLevel, lpInfo); });
}

WINBASEAPI BOOL WINAPI QueryServiceConfig2W(SC_HANDLE hService, DWORD dwInfoLevel, LPBYTE lpBuffer, DWORD cbBufSize,
                                            LPDWORD pcbBytesNeeded) {
  return winplat::edge::call("QueryServiceConfig2W", 
      FALSE, [&] { return svc::query_config2(hService, dwInfoLevel, lpBuffer, cbBufSize, pcbBytesNeeded); });
}

WINBASEAPI BOOL WINAPI QueryServiceConfigW(SC_HANDLE hService, LPQUERY_SERVICE_CONFIGW lpServiceConfig, DWORD cbBufSize,
                                           LPDWORD pcbBytesNeeded) {
  return winplat::edge::call("QueryServiceConfigW", 
      FALSE, [&] { return svc::query_config(hService, lpServiceConfig, cbBufSize, pcbBytesNeeded); });
}
