/*
 * Sets up the tool and runs it either with the dialog or quietly. RunRestartTool first makes sure
 * of a single interactive instance and of an ARM64 machine, then hands a RestartRun to the dialog
 * or to a worker it waits for. The result carries the exit code and whether a worker was left
 * running, in which case the RestartRun must stay alive.
 */
#include "restart_tool.h"

#include <commctrl.h>

#include <memory>

#include "common/scoped_handles.h"
#include "res/restart_res.h"
#include "restart_dlg.h"
#include "restart_run.h"
#include "restart_worker.h"
#include "session_check.h"

namespace {

constexpr WCHAR kSingleInstanceMutex[] = u"Global\\ZpsOuServiceCheckStart";
constexpr DWORD kAllClasses = 0xFF;
constexpr USHORT kMachineArm64 = 0xAA64;
constexpr WORD kArchitectureArm64 = 12;
constexpr DWORD kQuietRunMs = 20000;

using IsWow64Process2Fn = BOOL(WINAPI*)(HANDLE, USHORT*, USHORT*);
using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);

CString Load(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

void ShowError(const CString& text) {
  CString caption = AfxGetApp() ? CString(AfxGetApp()->m_pszAppName) : CString();
  ::MessageBoxW(nullptr, text, caption, MB_ICONERROR);
}

void ShowWrongMachine() {
  CString text;
  text.Format(u"%s%s%s", static_cast<LPCWSTR>(Load(IDS_WRONG_MACHINE_1)), static_cast<LPCWSTR>(Load(IDS_WRONG_MACHINE_2)),
              static_cast<LPCWSTR>(Load(IDS_WRONG_MACHINE_3)));
  ShowError(text);
}

// Without window: one run, waited for at most 20 s.
RestartResult RunQuietly(RestartRun& run) {
  auto worker = std::make_unique<CRestartProcThread>(run, nullptr);
  if (!worker->CreateThread(CREATE_SUSPENDED)) return {run.ExitCode(), false};
  worker->ResumeThread();
  if (WaitForSingleObject(worker->m_hThread, kQuietRunMs) == WAIT_OBJECT_0) return {run.ExitCode(), false};
  // The worker is still inside a step: nothing has been repaired, whatever it recorded so far.
  (void)worker.release();
  return {run.UnfinishedExitCode(), true};
}

}  // namespace

bool NativeMachineIsArm64() {
  HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
  if (!kernel) return false;
  // Looked up at run time because older Windows lacks this function and a static import would keep
  // the program from loading.
  if (auto query = reinterpret_cast<IsWow64Process2Fn>(GetProcAddress(kernel, "IsWow64Process2"))) {
    USHORT process = 0, native = 0;
    // The native value describes the system rather than this process; if the call fails, the older
    // query below decides.
    if (query(GetCurrentProcess(), &process, &native)) return native == kMachineArm64;
  }
  if (auto info = reinterpret_cast<GetNativeSystemInfoFn>(GetProcAddress(kernel, "GetNativeSystemInfo"))) {
    SYSTEM_INFO si{};
    info(&si);
    return si.wProcessorArchitecture == kArchitectureArm64;
  }
  return false;
}

// Skips the program name, then blanks, and reports whether anything is left. With "C:\a b\t.exe"
// in quotes followed by /LM, the quoted part is passed over whole and p stops at the slash: true.
// Trailing blanks alone give false.
bool HasArgument(LPCWSTR line) {
  if (!line) return false;
  const WCHAR* p = line;
  if (*p == u'"') {
    ++p;
    while (*p && *p != u'"') ++p;
    if (*p) ++p;
  } else {
    while (*p && *p != u' ' && *p != u'\t') ++p;
  }
  while (*p == u' ' || *p == u'\t') ++p;
  return *p != 0;
}

std::u16string RuntimeBesideProgram() {
  WCHAR path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  // A length of MAX_PATH means the path was cut off, so it counts as a failure and yields an empty
  // string.
  if (n == 0 || n >= MAX_PATH) return {};
  std::u16string text(path, n);
  size_t slash = text.find_last_of(u'\\');
  if (slash == std::u16string::npos) return {};
  // The backslash is kept: for C:\Tool\x.exe it is at index 7, and the first 8 characters remain.
  return text.substr(0, slash + 1) + kRuntimeLibrary;
}

RestartResult RunRestartTool(bool interactive, const std::u16string& runtimePath) {
  INITCOMMONCONTROLSEX controls{sizeof(controls), kAllClasses};
  InitCommonControlsEx(&controls);
  ScopedHandle mutex;
  if (interactive) {
    // Cleared so that ERROR_ALREADY_EXISTS below can come only from this CreateMutexW call.
    SetLastError(ERROR_SUCCESS);
    mutex.reset(CreateMutexW(nullptr, TRUE, kSingleInstanceMutex));
    // CreateMutexW returns a valid handle even for an existing mutex, so the error code must be
    // tested too.
    if (!mutex || GetLastError() == ERROR_ALREADY_EXISTS) {
      ShowError(Load(IDS_ALREADY_RUNNING));
      return {};
    }
  }
  if (!NativeMachineIsArm64()) {
    if (interactive) ShowWrongMachine();
    return {};
  }
  if (!interactive) {
    // A worker given up on goes on using its run until the process ends: the run outlives this frame.
    auto run = std::make_unique<RestartRun>(interactive, runtimePath);
    RestartResult result = RunQuietly(*run);
    if (result.workerAbandoned) (void)run.release();
    return result;
  }
  RestartRun run(interactive, runtimePath);
  // Declared after run and so destroyed before it: the destructor's JoinWorker still finds the
  // RestartRun alive.
  COrbOuRestartDlg dialog(run);
  dialog.DoModal();
  return {run.ExitCode(), false};
}
