// CreateProcessW, CreateProcessA and CreateProcessAsUserW: the arguments checked and turned into a
// launch, then the new process's record, reaper and handles.
#include <unistd.h>
#include <winplat/control.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "core/environment_store.h"
#include "files/file_object.h"
#include "kernel/api_guard.h"
#include "kernel/process_children.h"
#include "kernel/process_launch.h"
#include "kernel/process_objects.h"
#include "kernel/process_token.h"

namespace winplat::kernel::processes {
namespace {

struct CreateArgs {
  LPCWSTR application = nullptr;
  LPCWSTR command_line = nullptr;
  DWORD flags = 0;
  LPVOID environment = nullptr;
  LPCWSTR directory = nullptr;
  const STARTUPINFOW* startup = nullptr;
  LPPROCESS_INFORMATION info = nullptr;
  machine::Identity identity;
};

// A block of ANSI strings ends with an empty one.
Variables ansi_environment(const char* block) {
  size_t length = 0;
  while (block[length] || block[length + 1]) ++length;
  length += 2;
  std::u16string wide = codepage::to_wide(std::string_view(block, length));
  wide.push_back(0);
  return parse_environment_block(wide.c_str());
}

Variables environment_for(const CreateArgs& a) {
  if (!a.environment) return parse_environment_block(environment::block().c_str());
  if (a.flags & CREATE_UNICODE_ENVIRONMENT) return parse_environment_block(static_cast<const char16_t*>(a.environment));
  return ansi_environment(static_cast<const char*>(a.environment));
}

DWORD set_directory(const CreateArgs& a, LaunchRequest& r) {
  std::u16string windows = a.directory ? std::u16string(wview(a.directory)) : paths::current_directory();
  auto full = paths::full_path(windows);
  auto host = full ? paths::to_host(*full) : std::nullopt;
  std::error_code ec;
  if (!host || !std::filesystem::is_directory(*host, ec)) return ERROR_DIRECTORY;
  r.handoff.current_directory = *full;
  r.host_directory = *host;
  return ERROR_SUCCESS;
}

// Disk files given as standard handles become the child's streams; the objects stay alive until the
// child has its own descriptors.
void set_streams(const STARTUPINFOW& si, LaunchRequest& r, std::vector<std::shared_ptr<files::FileObject>>& keep) {
  if (!(si.dwFlags & STARTF_USESTDHANDLES)) return;
  r.std_streams = true;
  HANDLE handles[3] = {si.hStdInput, si.hStdOutput, si.hStdError};
  for (int i = 0; i < 3; ++i) {
    auto file = files::file_of(handles[i]);
    if (!file) continue;
    r.std_fds[i] = file->fd();
    keep.push_back(std::move(file));
  }
}

void set_startup(const STARTUPINFOW& si, LaunchRequest& r) {
  r.handoff.startup = si;
  r.handoff.startup.cb = sizeof(STARTUPINFOW);
  if (si.lpDesktop) r.handoff.desktop = std::u16string(wview(si.lpDesktop));
  if (si.lpTitle) r.handoff.title = std::u16string(wview(si.lpTitle));
}

DWORD check(const CreateArgs& a) {
  if (!a.startup || !a.info || (!a.application && !a.command_line)) return ERROR_INVALID_PARAMETER;
  if ((a.flags & CREATE_NEW_CONSOLE) && (a.flags & DETACHED_PROCESS)) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

void hand_out(const std::shared_ptr<shared::RegionMap>& map, const LaunchRequest& r, const Launched& l,
              LPPROCESS_INFORMATION info) {
  ProcessInfo record{l.process, static_cast<int32_t>(::getpid()), r.identity.session, r.identity.user,
                     r.program.windows};
  register_process(*map, record);
  adopt_child(map, l.process, l.gate_fd);
  auto process = make_process_object(map, l.process, PROCESS_ALL_ACCESS);
  auto thread = std::make_shared<PrimaryThread>(process, r.suspended);
  shared::watch(*map, thread);
  info->hProcess = handle_insert(process);
  info->hThread = handle_insert(thread);
  info->dwProcessId = process->pid();
  info->dwThreadId = thread->id;
}

BOOL create_process(const CreateArgs& a) {
  if (DWORD e = check(a)) return fail(e);
  LaunchRequest r;
  r.handoff.command_line = std::u16string(wview(a.command_line ? a.command_line : a.application));
  if (DWORD e = find_program(a.application, *r.handoff.command_line, r.program)) return fail(e);
  if (DWORD e = set_directory(a, r)) return fail(e);
  r.handoff.environment = environment_for(a);
  set_startup(*a.startup, r);
  std::vector<std::shared_ptr<files::FileObject>> streams;
  set_streams(*a.startup, r, streams);
  r.suspended = a.flags & CREATE_SUSPENDED;
  r.identity = a.identity;
  auto map = shared::region_map();
  Launched launched;
  if (DWORD e = spawn(r, launched)) return fail(e);
  hand_out(map, r, launched, a.info);
  return TRUE;
}

std::optional<std::u16string> wide(LPCSTR s) {
  if (!s) return std::nullopt;
  return codepage::to_wide(s);
}

LPCWSTR pointer(const std::optional<std::u16string>& s) { return s ? s->c_str() : nullptr; }

}  // namespace
}  // namespace winplat::kernel::processes

namespace k = winplat::kernel;
namespace kp = winplat::kernel::processes;

WINBASEAPI BOOL WINAPI CreateProcessW(LPCWSTR lpApplicationName, LPWSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                                      LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                                      LPCWSTR lpCurrentDirectory, LPSTARTUPINFOW lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation) {
  return winplat::edge::call("CreateProcessW", FALSE, [&]() -> BOOL {
    return kp::create_process({lpApplicationName, lpCommandLine, dwCreationFlags, lpEnvironment,
                               lpCurrentDirectory, lpStartupInfo, lpProcessInformation, winplat::machine::identity()});
  });
}

WINBASEAPI BOOL WINAPI CreateProcessAsUserW(HANDLE hToken, LPCWSTR lpApplicationName, LPWSTR lpCommandLine,
                                            LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags,
                                            LPVOID lpEnvironment, LPCWSTR lpCurrentDirectory,
                                            LPSTARTUPINFOW lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  return winplat::edge::call("CreateProcessAsUserW", FALSE, [&]() -> BOOL {
    auto token = kp::token_of(hToken);
    if (!token) return k::fail(ERROR_INVALID_HANDLE);
    if (token->type() != TokenPrimary) return k::fail(ERROR_BAD_TOKEN_TYPE);
    if (!token->allows(TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY)) return k::fail(ERROR_ACCESS_DENIED);
    return kp::create_process({lpApplicationName, lpCommandLine, dwCreationFlags, lpEnvironment,
                               lpCurrentDirectory, lpStartupInfo, lpProcessInformation, token->identity()});
  });
}

WINBASEAPI BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment, LPCSTR lpCurrentDirectory,
                                      LPSTARTUPINFOA lpStartupInfo, LPPROCESS_INFORMATION lpProcessInformation) {
  return winplat::edge::call("CreateProcessA", FALSE, [&]() -> BOOL {
    if (!lpStartupInfo) return k::fail(ERROR_INVALID_PARAMETER);
    auto app = kp::wide(lpApplicationName), cmd = kp::wide(lpCommandLine), dir = kp::wide(lpCurrentDirectory);
    auto desktop = kp::wide(lpStartupInfo->lpDesktop), title = kp::wide(lpStartupInfo->lpTitle);
    STARTUPINFOW si;
    static_assert(sizeof(si) == sizeof(*lpStartupInfo));
    std::memcpy(&si, lpStartupInfo, sizeof(si));
    si.lpReserved = nullptr;
    si.lpDesktop = desktop ? desktop->data() : nullptr;
    si.lpTitle = title ? title->data() : nullptr;
    return CreateProcessW(kp::pointer(app), cmd ? cmd->data() : nullptr, lpProcessAttributes, lpThreadAttributes,
                          bInheritHandles, dwCreationFlags, lpEnvironment, kp::pointer(dir), &si, lpProcessInformation);
  });
}
