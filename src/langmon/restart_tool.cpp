// The restart tool, started in the printing user's session when no manager answers: a primary token made
// from the spooler thread's impersonation, the user's environment, and a bounded wait for its exit code.
#include <windows.h>
#include <userenv.h>

#include "common/scoped_handles.h"
#include "langmon/monitor_session.h"

namespace {

constexpr WCHAR kRestartTool[] = u"\\ZPSOuRestart64A.exe";
constexpr WCHAR kRestartArguments[] = u" /LM";
constexpr DWORD kUserNameChars = 256;

// Release clears the pointer, so the block can be freed early and the destructor then does
// nothing; early returns rely on the destructor.
struct Environment {
  LPVOID block = nullptr;
  ~Environment() { Release(); }
  void Release() {
    if (block) DestroyEnvironmentBlock(block);
    block = nullptr;
  }
};

bool Fail(LM_PORT_RECORD* record, DWORD code) {
  record->SessionError = code;
  return false;
}

// GetSystemDirectoryW returns the needed size when the buffer is too small, hence the n < MAX_PATH
// test. The strict length comparison leaves room for the terminator: with n = 19, 241 characters
// remain, so the tool name may have at most 240.
bool ToolPath(WCHAR (&path)[MAX_PATH]) {
  UINT n = GetSystemDirectoryW(path, MAX_PATH);
  return n > 0 && n < MAX_PATH && lstrlenW(kRestartTool) < static_cast<int>(MAX_PATH - n) &&
         lstrcatW(path, kRestartTool) != nullptr;
}

// Waits for the tool within the bound; a tool that hangs is ended, so it cannot hold the port for good.
bool WaitForTool(LM_PORT_RECORD* record, HANDLE process) {
  if (WaitForSingleObject(process, kRestartToolWaitMs) != WAIT_OBJECT_0) {
    TerminateProcess(process, kSessionToolTimedOut);
    // TerminateProcess only starts the ending, so a second bounded wait gives the process time to
    // be gone before the port goes on.
    WaitForSingleObject(process, kRestartToolWaitMs);
    return Fail(record, kSessionToolTimedOut);
  }
  DWORD exitCode = 0;
  if (!GetExitCodeProcess(process, &exitCode)) return Fail(record, kSessionToolNotStarted);
  // A non-zero exit code of the tool itself becomes SessionError; on zero the field is left as it
  // was.
  return exitCode == 0 || Fail(record, exitCode);
}

}  // namespace

bool StartRestartTool(LM_PORT_RECORD* record) {
  WCHAR path[MAX_PATH] = {};
  if (!ToolPath(path)) return Fail(record, kSessionToolNotStarted);
  WCHAR user[kUserNameChars] = {};
  DWORD userChars = kUserNameChars;
  if (!GetUserNameW(user, &userChars)) return Fail(record, kSessionNoUserName);
  // Without impersonation GetUserNameW names the process's account, so a spooler running as SYSTEM
  // stops here and the tool is not started under that account.
  if (lstrcmpiW(user, u"system") == 0) return Fail(record, kSessionSystemUser);
  ScopedHandle threadToken, primary;
  // Fails when the thread has no impersonation token. The duplicate below must be a primary token,
  // because CreateProcessAsUserW does not accept an impersonation token.
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY, FALSE,
                       threadToken.put()))
    return Fail(record, kSessionNoThreadToken);
  if (!DuplicateTokenEx(threadToken.get(), MAXIMUM_ALLOWED, nullptr, SecurityImpersonation, TokenPrimary,
                        primary.put()))
    return Fail(record, kSessionNoPrimaryToken);
  Environment environment;
  if (!CreateEnvironmentBlock(&environment.block, primary.get(), FALSE)) return Fail(record, kSessionNoEnvironment);
  // CreateProcessAsUserW may write into its command line, so it gets a writable copy; the array
  // size includes the terminator.
  WCHAR commandLine[sizeof kRestartArguments / sizeof(WCHAR)] = {};
  lstrcpyW(commandLine, kRestartArguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessAsUserW(primary.get(), path, commandLine, nullptr, nullptr, FALSE,
                            CREATE_UNICODE_ENVIRONMENT | DETACHED_PROCESS, environment.block, nullptr, &startup,
                            &info))
    return Fail(record, kSessionToolNotStarted);
  ScopedHandle process(info.hProcess), thread(info.hThread);
  // The new process has its own token and environment by now, so these are released before a wait
  // that can last up to two full bounds.
  threadToken.reset();
  primary.reset();
  environment.Release();
  return WaitForTool(record, process.get());
}
