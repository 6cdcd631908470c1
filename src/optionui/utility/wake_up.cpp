// Waking the language monitor: an empty job makes the spooler open the printer's port, which starts
// the monitor's request server; then the session again, and pings until the server answers.
#include <winspool.h>

#include <vector>

#include "common/scoped_handles.h"
#include "lm_session.h"

namespace utility {

namespace {

// Turns a failed session open into a second try: a job with no pages goes through the printer, and
// once it has left the queue or is marked done, the session is opened again. The waits are bounded
// polls on the caller's thread, which can block for several seconds.
constexpr int kJobAttempts = 25;
constexpr int kFinishPolls = 25;
constexpr DWORD kJobPauseMs = 200;
constexpr int kPings = 10;
constexpr DWORD kPingPauseMs = 500;
constexpr DWORD kJobsListed = 33;

constexpr DWORD kJobGone = JOB_STATUS_DELETING | JOB_STATUS_PRINTED | JOB_STATUS_DELETED | JOB_STATUS_COMPLETE;

bool JobFinished(HANDLE printer, DWORD jobId) {
  DWORD needed = 0, count = 0;
  if (!EnumJobsW(printer, 0, kJobsListed, 1, nullptr, 0, &needed, &count)) {
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  if (needed == 0) return true;  // nothing queued
  std::vector<BYTE> buffer(needed);
  if (!EnumJobsW(printer, 0, kJobsListed, 1, buffer.data(), needed, &needed, &count)) return false;
  if (count == 0) return true;
  // A full list of 33 may hide more jobs, so it counts as unfinished; with 32 or fewer the list is
  // whole, and a missing id means the job has gone.
  if (count > kJobsListed - 1) return false;
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    if (jobs[i].JobId == jobId) return (jobs[i].Status & kJobGone) != 0;
  }
  return true;
}

bool PrintEmptyJob(HANDLE printer) {
  for (int attempt = 0; attempt < kJobAttempts; ++attempt) {
    DOC_INFO_1W doc{nullptr, nullptr, nullptr};
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
    // Only a failed start or end leads to another job; once one is queued, 25 polls 200 ms apart
    // give it about 5 seconds before the wake-up fails.
    if (job != 0 && EndDocPrinter(printer)) {
      for (int poll = 0; poll < kFinishPolls; ++poll) {
        if (JobFinished(printer, job)) return true;
        Sleep(kJobPauseMs);
      }
      return false;
    }
    Sleep(kJobPauseMs);
  }
  return false;
}

void Ping(POU_SESSION_INFO session) {
  for (int i = 0; i < kPings; ++i) {
    LM_REQUEST ping = MakeRequest(LMREQ_PING);
    Reply reply;
    if (Exchange(session, &ping, reply) && reply.Done()) return;
    Sleep(kPingPauseMs);
  }
}

}  // namespace

POU_SESSION_INFO OpenWithWakeUp(const PrinterName& printer) {
  if (POU_SESSION_INFO s = OpenByPrinterName(printer)) return s;
  if (!printer.convertible) return nullptr;
  {
    ScopedPrinter h;
    if (!OpenPrinterHandle(printer.wide.c_str(), nullptr, h) || !PrintEmptyJob(h.get())) return nullptr;
  }
  POU_SESSION_INFO s = OpenByPrinterName(printer);
  // Ping reports nothing: after ten unanswered tries it just returns, and the caller still gets
  // the open session.
  if (s) Ping(s);
  return s;
}

}  // namespace utility
