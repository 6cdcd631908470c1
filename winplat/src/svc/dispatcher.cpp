// StartServiceCtrlDispatcherW: the program connects to the service the manager started it for (found
// by this process's id in the service's runtime state), runs its ServiceMain on a new thread and
// hands the manager's controls to the registered handler until the service reports it stopped.
#include <windows.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "kernel/api_guard.h"
#include "kernel/process_table.h"
#include "svc/control_channel.h"
#include "svc/database.h"
#include "svc/program_state.h"
#include "svc/services.h"

namespace winplat::svc {
namespace kp = kernel::processes;
namespace {

const SERVICE_TABLE_ENTRYW* entry_for(const SERVICE_TABLE_ENTRYW* table, const Service& s) {
  if (s.config.type & SERVICE_WIN32_OWN_PROCESS) return table->lpServiceProc ? table : nullptr;  // name not checked
  for (auto* e = table; e->lpServiceName; ++e)
    if (equal_nocase(wview(e->lpServiceName), s.config.name)) return e->lpServiceProc ? e : nullptr;
  return nullptr;
}

// The service waiting for this process, taken by it when the table has its entry: its state then says
// connected. ERROR_FAILED_SERVICE_CONTROLLER_CONNECT when the manager did not start this process.
DWORD connect_self(const SERVICE_TABLE_ENTRYW* table, Service& out, const SERVICE_TABLE_ENTRYW*& entry) {
  DatabaseLock lock;
  for (auto& s : all_services()) {
    const Runtime& r = s.runtime;
    if (!r.active() || r.connected || r.status.dwProcessId != GetCurrentProcessId() || !(r.process == kp::self_key()))
      continue;
    entry = entry_for(table, s);
    if (!entry) return ERROR_SERVICE_NOT_IN_EXE;
    s.runtime.connected = 1;
    save(s);
    out = std::move(s);
    return ERROR_SUCCESS;
  }
  return ERROR_FAILED_SERVICE_CONTROLLER_CONNECT;
}

DWORD WINAPI service_main_thread(LPVOID) {
  auto& p = program();
  p.service.main(static_cast<DWORD>(p.service.argv.size()), p.service.argv.data());
  return 0;
}

DWORD call_handler(DWORD control) {
  auto& p = program();
  LPHANDLER_FUNCTION handler;
  LPHANDLER_FUNCTION_EX handler_ex;
  LPVOID context;
  {
    std::lock_guard guard(p.lock);
    handler = p.service.handler;
    handler_ex = p.service.handler_ex;
    context = p.service.context;
  }
  if (handler_ex) return handler_ex(control, 0, nullptr, context);
  if (handler) return handler(control), NO_ERROR;
  return ERROR_SERVICE_CANNOT_ACCEPT_CTRL;
}

// Answers the control waiting in the service's state, if there is one not answered yet.
void serve_control(const std::string& key, const std::u16string& name) {
  uint32_t seq, control;
  {
    DatabaseLock lock;
    auto s = find_service(name);
    if (!s || s->runtime.control_seq == s->runtime.reply_seq) return;
    seq = s->runtime.control_seq;
    control = s->runtime.control;
  }
  DWORD result = call_handler(control);
  {
    DatabaseLock lock;
    auto s = find_service(name);
    if (!s) return;
    s->runtime.reply_seq = seq;
    s->runtime.reply_error = result;
    save(*s);
  }
  raise_signal(key, Signal::kReply);
}

void set_up(const Service& s, const SERVICE_TABLE_ENTRYW& entry) {
  auto& p = program();
  std::lock_guard guard(p.lock);
  ProgramService& ps = p.service;
  ps.name = s.config.name;
  ps.key = s.key;
  ps.own_process = s.config.type & SERVICE_WIN32_OWN_PROCESS;
  ps.main = entry.lpServiceProc;
  ps.handler = nullptr;
  ps.handler_ex = nullptr;
  ps.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ps.args = s.runtime.args;
  ps.argv.clear();
  for (auto& a : ps.args) ps.argv.push_back(a.data());
}

void run(const std::string& key, const std::u16string& name) {
  auto& p = program();
  HANDLE control = open_signal(key, Signal::kControl);
  HANDLE thread = CreateThread(nullptr, 0, service_main_thread, nullptr, 0, nullptr);
  HANDLE waits[2] = {p.service.stopped, control};
  while (control && WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) serve_control(key, name);
  if (control) CloseHandle(control);
  if (thread) CloseHandle(thread);
}

BOOL dispatch(const SERVICE_TABLE_ENTRYW* table) {
  if (!table) return kernel::fail(ERROR_INVALID_PARAMETER);
  auto& p = program();
  {
    std::lock_guard guard(p.lock);
    if (p.dispatching) return kernel::fail(ERROR_SERVICE_ALREADY_RUNNING);
    p.dispatching = true;
  }
  Service s;
  const SERVICE_TABLE_ENTRYW* entry = nullptr;
  if (DWORD e = connect_self(table, s, entry)) {
    std::lock_guard guard(p.lock);
    p.dispatching = false;
    return kernel::fail(e);
  }
  set_up(s, *entry);
  raise_signal(s.key, Signal::kConnected);
  run(s.key, s.config.name);
  std::lock_guard guard(p.lock);
  p.dispatching = false;
  CloseHandle(p.service.stopped);
  p.service.stopped = nullptr;
  return TRUE;
}

}  // namespace

ProgramState& program() {
  static auto* state = new ProgramState;
  return *state;
}

}  // namespace winplat::svc

WINBASEAPI BOOL WINAPI StartServiceCtrlDispatcherW(const SERVICE_TABLE_ENTRYW* lpServiceStartTable) {
  return winplat::edge::call("StartServiceCtrlDispatcherW", FALSE,
                             [&] { return winplat::svc::dispatch(lpServiceStartTable); });
}
