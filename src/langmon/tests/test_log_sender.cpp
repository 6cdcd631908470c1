// The print-log sender the tests put in the system folder (a second build lacks CU_SendPrintLog).
#include "test_log_sender.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

std::mutex lock;
std::vector<LMTEST_SENT_LOG> sent;
BOOL buildWorks = TRUE;
HANDLE sendGate = nullptr;

}  // namespace

// lstrcpynW ends the text within chars characters, so a short buffer gets a cut text and still
// TRUE: 3 characters receive "10".
DLLEXPORT BOOL WINAPI CU_GetOSBuildNo(LPWSTR buffer, DWORD chars) {
  if (!buildWorks || chars == 0) return FALSE;
  lstrcpynW(buffer, kTestSenderBuild, int(chars));
  return TRUE;
}

#ifndef LMTEST_SENDER_WITHOUT_SEND
DLLEXPORT BOOL WINAPI CU_SendPrintLog(LANGID language, PRINT_LOG_RECORD* record) {
  // Waits before taking the lock, so a held send does not block LmTestSentLogs. After 10 seconds
  // it goes on even if the gate was never set.
  if (sendGate) WaitForSingleObject(sendGate, 10000);
  std::lock_guard guard(lock);
  sent.push_back(LMTEST_SENT_LOG{language, *record});
  return TRUE;
}
#endif

DLLEXPORT DWORD WINAPI LmTestSentLogs(LMTEST_SENT_LOG* out, DWORD capacity) {
  std::lock_guard guard(lock);
  DWORD n = std::min<DWORD>(capacity, DWORD(sent.size()));
  std::copy_n(sent.begin(), n, out);
  // The full count, even when fewer were copied, so a caller can tell that its buffer was too
  // small.
  return DWORD(sent.size());
}

DLLEXPORT void WINAPI LmTestSenderControl(BOOL buildOk, HANDLE gate) {
  buildWorks = buildOk;
  sendGate = gate;
}
