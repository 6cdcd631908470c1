#include "afxwin.h"

namespace {

DWORD WINAPI StartThread(LPVOID param) {
  auto* thread = static_cast<CWinThread*>(param);
  const UINT code = thread->RunProc();
  if (thread->m_bAutoDelete) delete thread;
  return code;
}

}  // namespace

CWinThread::~CWinThread() {
  if (m_hThread) ::CloseHandle(m_hThread);
}

int CWinThread::Run() {
  MSG msg;
  while (::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  if (msg.message == WM_QUIT) exit_code_ = static_cast<int>(msg.wParam);
  return ExitInstance();
}

int CWinThread::ExitInstance() { return exit_code_; }

BOOL CWinThread::CreateThread(DWORD createFlags, UINT stackSize, LPSECURITY_ATTRIBUTES security) {
  if (m_hThread) return FALSE;
  m_hThread = ::CreateThread(security, stackSize, &StartThread, this, CREATE_SUSPENDED, &m_nThreadID);
  if (!m_hThread) return FALSE;
  if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(m_hThread);
  return TRUE;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority, UINT stackSize, DWORD createFlags,
                           LPSECURITY_ATTRIBUTES security) {
  if (!proc) return nullptr;
  auto* thread = new CWinThread;
  thread->proc_ = proc;
  thread->param_ = param;
  thread->m_hThread =
      ::CreateThread(security, stackSize, &StartThread, thread, CREATE_SUSPENDED, &thread->m_nThreadID);
  if (!thread->m_hThread) {
    delete thread;
    return nullptr;
  }
  ::SetThreadPriority(thread->m_hThread, priority);
  if (!(createFlags & CREATE_SUSPENDED)) ::ResumeThread(thread->m_hThread);
  return thread;
}
