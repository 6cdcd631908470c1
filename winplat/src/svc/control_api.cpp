// ControlService: a control goes through the service's state to its program's dispatcher, which runs
// the handler and answers; the caller gets the status the service reported by then.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "base/api_edge.h"
#include "kernel/api_guard.h"
#include "svc/control_channel.h"
#include "svc/database.h"
#include "svc/sc_handles.h"
#include "svc/services.h"

namespace winplat::svc {
namespace {

struct ControlRule {
  DWORD first, last;  // control codes
  DWORD right;        // needed on the handle
  DWORD accepted;     // SERVICE_ACCEPT_* the service must have reported; 0: always sent
};

// The controls a caller may send; the others are the manager's own.
constexpr ControlRule kRules[] = {
    {SERVICE_CONTROL_STOP, SERVICE_CONTROL_STOP, SERVICE_STOP, SERVICE_ACCEPT_STOP},
    {SERVICE_CONTROL_PAUSE, SERVICE_CONTROL_CONTINUE, SERVICE_PAUSE_CONTINUE, SERVICE_ACCEPT_PAUSE_CONTINUE},
    {SERVICE_CONTROL_INTERROGATE, SERVICE_CONTROL_INTERROGATE, SERVICE_INTERROGATE, 0},
    {SERVICE_CONTROL_PARAMCHANGE, SERVICE_CONTROL_PARAMCHANGE, SERVICE_PAUSE_CONTINUE, SERVICE_ACCEPT_PARAMCHANGE},
    {SERVICE_CONTROL_NETBINDADD, SERVICE_CONTROL_NETBINDDISABLE, SERVICE_PAUSE_CONTINUE, SERVICE_ACCEPT_NETBINDCHANGE},
    {128, 255, SERVICE_USER_DEFINED_CONTROL, 0},
};

const ControlRule* rule_for(DWORD control) {
  auto it = std::find_if(std::begin(kRules), std::end(kRules),
                         [&](const ControlRule& r) { return control >= r.first && control <= r.last; });
  return it == std::end(kRules) ? nullptr : it;
}

void copy_status(const Service& s, LPSERVICE_STATUS out) { std::memcpy(out, &s.runtime.status, sizeof *out); }

// Whether the service can take the control now; the status goes out with these answers too.
DWORD admit(const Service& s, DWORD control, const ControlRule& rule) {
  DWORD state = s.runtime.status.dwCurrentState;
  if (!s.runtime.active()) return ERROR_SERVICE_NOT_ACTIVE;
  if (!s.runtime.connected || state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING)
    return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
  if (rule.accepted && !(s.runtime.status.dwControlsAccepted & rule.accepted)) return ERROR_INVALID_SERVICE_CONTROL;
  if (control == SERVICE_CONTROL_STOP) {
    auto deps = dependents_of(s.config.name);
    if (std::any_of(deps.begin(), deps.end(), [](const Service& d) { return d.runtime.active(); }))
      return ERROR_DEPENDENT_SERVICES_RUNNING;
  }
  return ERROR_SUCCESS;
}

// Puts the control into the service's state; its sequence number, or 0 when it cannot go.
uint32_t post(const ScObject& object, DWORD control, const ControlRule& rule, LPSERVICE_STATUS status, DWORD& error,
              DWORD& pid) {
  DatabaseLock lock;
  auto s = find_service(object.name);
  if (!s) return error = ERROR_SERVICE_DOES_NOT_EXIST, 0;
  save(*s);
  copy_status(*s, status);
  if ((error = admit(*s, control, rule))) return 0;
  s->runtime.control = control;
  uint32_t seq = ++s->runtime.control_seq;
  if (seq == 0) seq = s->runtime.control_seq = 1;
  save(*s);
  pid = s->runtime.status.dwProcessId;
  return seq;
}

// The handler's answer to control `seq`; nullopt while there is none.
std::optional<DWORD> answer(const ScObject& object, uint32_t seq, LPSERVICE_STATUS status, bool& ended) {
  DatabaseLock lock;
  auto s = find_service(object.name);
  if (!s) return ended = true, std::nullopt;
  save(*s);
  copy_status(*s, status);
  ended = !s->runtime.active();
  if (s->runtime.reply_seq != seq) return std::nullopt;
  return s->runtime.reply_error;
}

DWORD exchange(const ScObject& object, uint32_t seq, DWORD pid, LPSERVICE_STATUS status) {
  HANDLE reply = open_signal(object.key, Signal::kReply);
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, pid);
  raise_signal(object.key, Signal::kControl);
  ULONGLONG deadline = GetTickCount64() + control_timeout_ms();
  DWORD result = ERROR_SERVICE_REQUEST_TIMEOUT;
  for (bool ended = false;;) {
    if (auto a = answer(object, seq, status, ended)) {
      result = *a;
      break;
    }
    if (ended) {  // the program ended (or stopped) without answering: the stopped status is the answer
      result = ERROR_SUCCESS;
      break;
    }
    if (!wait_signal(reply, process, deadline)) break;
  }
  if (reply) CloseHandle(reply);
  if (process) CloseHandle(process);
  return result;
}

BOOL control_service(SC_HANDLE h, DWORD control, LPSERVICE_STATUS status) {
  auto object = service_of(h);
  if (!object) return kernel::fail(ERROR_INVALID_HANDLE);
  const ControlRule* rule = rule_for(control);
  if (!rule || !status) return kernel::fail(ERROR_INVALID_PARAMETER);
  if (!(object->access & rule->right)) return kernel::fail(ERROR_ACCESS_DENIED);
  ControlLock one_at_a_time(object->key);
  DWORD error = ERROR_SUCCESS, pid = 0;
  uint32_t seq = post(*object, control, *rule, status, error, pid);
  if (!seq) return kernel::fail(error);
  if (DWORD e = exchange(*object, seq, pid, status)) return kernel::fail(e);
  return TRUE;
}

}  // namespace
}  // namespace winplat::svc

WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus) {
  return winplat::edge::call("ControlService", 
      FALSE, [&] { return winplat::svc::control_service(hService, dwControl, lpServiceStatus); });
}
