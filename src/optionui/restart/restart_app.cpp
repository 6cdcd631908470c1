// ZPSOuRestart64A.exe: repairs the session's Option UI manager. Without an argument it shows its
// dialog; with any argument (the language monitor passes " /LM") it runs once without window and
// reports through its exit code: 0, or 14000 + the failing step.
#include <afxwinappex.h>

#include "restart_tool.h"

class COrbOuRestartApp : public CWinAppEx {
 public:
  COrbOuRestartApp() : CWinAppEx(u"ZPSOuRestart64A") {}
  BOOL InitInstance() override;
  int ExitInstance() override;

 private:
  RestartResult result_;
};

COrbOuRestartApp theApp;

BOOL COrbOuRestartApp::InitInstance() {
  result_ = RunRestartTool(!HasArgument(GetCommandLineW()), RuntimeBesideProgram());
  return FALSE;
}

int COrbOuRestartApp::ExitInstance() {
  // A worker still inside a step would run on while the program's objects are torn down: the process
  // ends here, at once, with the code.
  if (result_.workerAbandoned) TerminateProcess(GetCurrentProcess(), result_.exitCode);
  return static_cast<int>(result_.exitCode);
}
