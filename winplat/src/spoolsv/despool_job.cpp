/*
 * Sends one job's spool file through a printer port and reports how the job ended. despool_job
 * brackets the transfer with StartDocPort and EndDocPort, while JobWriter reads the file in chunks
 * and offers each until it is taken. Before every write the job's stored record is read again, so
 * a cancel, a restart or a service stop takes effect between monitor calls. The first reason to
 * end early lands in outcome_, which otherwise stays kPrinted.
 */
#include "spoolsv/despool_job.h"

#include <winspool.h>

#include <fstream>
#include <vector>

#include "spoolsv/job_user.h"
#include "spoolsv/write_plan.h"

namespace winplat::spoolsv {
namespace {

// The monitor's calls run as the job's submitter; the spooler's own bookkeeping between them does not.
template <class Call>
BOOL as_submitter(const spool::JobRecord& job, Call&& call) {
  JobUserScope scope(job);
  return call();
}

// For a monitor that returns FALSE without setting an error. Callers clear the last error before
// the call, so that an older one isn't reported.
DWORD last_error_or(DWORD fallback) {
  DWORD e = GetLastError();
  return e ? e : fallback;
}

class JobWriter {
 public:
  JobWriter(const PrinterPort& port, const spool::JobRecord& job, const JobWatch& go_on)
      : port_(port), job_(job), go_on_(go_on) {}

  // Offers `data` until the port has taken all of it; false with outcome_ set when the job ends first.
  bool write_all(const BYTE* data, size_t size) {
    int zeros = 0;
    while (size) {
      if (!still_wanted()) return false;
      DWORD taken = 0;
      SetLastError(ERROR_SUCCESS);
      BOOL wrote = as_submitter(job_, [&] {
        return port_.calls().pfnWritePort(port_.handle(), const_cast<BYTE*>(data), DWORD(size), &taken);
      });
      if (!wrote) {
        DWORD error = last_error_or(ERROR_WRITE_FAULT);
        // A write may fail because the job was cancelled or restarted; still_wanted then records
        // that outcome in place of a failure.
        if (still_wanted()) outcome_ = {JobEnd::kFailed, error};
        return false;
      }
      if (taken == 0) {
        // The eleventh empty write in a row fails the job, after ten pauses or about one second;
        // any progress resets the count.
        if (++zeros > kZeroWriteRetries) {
          outcome_ = {JobEnd::kFailed, ERROR_TIMEOUT};
          return false;
        }
        Sleep(kZeroWritePauseMs);
        continue;
      }
      zeros = 0;
      taken = std::min<DWORD>(taken, DWORD(size));  // a monitor that reports more than it was given
      data += taken;
      size -= taken;
    }
    return true;
  }

  // The job is still there and neither cancelled nor restarted.
  bool still_wanted() {
    // Loaded afresh because job_ is a snapshot from before the transfer. A record that has
    // vanished counts as cancelled, and a cancel wins over a restart.
    auto now = spool::jobs::load(job_.id);
    if (!now || (now->status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))) {
      outcome_ = {JobEnd::kCancelled, 0};
      return false;
    }
    if (now->status & JOB_STATUS_RESTART) {
      outcome_ = {JobEnd::kRestarted, 0};
      return false;
    }
    if (!go_on_(*now)) {
      outcome_ = {JobEnd::kInterrupted, 0};
      return false;
    }
    return true;
  }

  bool send_file() {
    std::ifstream in(spool::jobs::data_file(job_.id), std::ios::binary);
    if (!in) {
      outcome_ = {JobEnd::kFailed, ERROR_SPOOL_FILE_NOT_FOUND};
      return false;
    }
    std::vector<BYTE> chunk(kWriteChunk);
    WritePlan plan = WritePlan::machine();
    while (in) {
      in.read(reinterpret_cast<char*>(chunk.data()), std::streamsize(plan.next()));
      // The last read usually comes up short and ends the loop, yet its bytes still have to be
      // sent. An empty file writes nothing and succeeds.
      size_t got = size_t(in.gcount());
      if (got && !write_all(chunk.data(), got)) return false;
    }
    return true;
  }

  JobOutcome outcome() const { return outcome_; }

 private:
  const PrinterPort& port_;
  const spool::JobRecord& job_;
  const JobWatch& go_on_;
  JobOutcome outcome_;
};

}  // namespace

JobOutcome despool_job(const PrinterPort& port, const spool::JobRecord& job, const JobWatch& go_on) {
  // Writable copies, because the monitor interface takes non-const strings.
  std::u16string printer = job.printer, document = job.document, datatype = job.datatype;
  DOC_INFO_1W doc{document.data(), nullptr, datatype.empty() ? nullptr : datatype.data()};
  SetLastError(ERROR_SUCCESS);
  if (!as_submitter(job, [&] {
        return port.calls().pfnStartDocPort(port.handle(), printer.data(), job.id, 1, reinterpret_cast<LPBYTE>(&doc));
      }))
    return {JobEnd::kFailed, last_error_or(ERROR_GEN_FAILURE)};
  JobWriter writer(port, job, go_on);
  bool sent = writer.send_file();
  // Runs even after a failed transfer, so that a started document is ended. Its own failure counts
  // only if everything was sent; otherwise the earlier outcome stands.
  if (!as_submitter(job, [&] { return port.calls().pfnEndDocPort(port.handle()); }) && sent)
    return {JobEnd::kFailed, last_error_or(ERROR_GEN_FAILURE)};
  if (sent) writer.still_wanted();  // cancelled or restarted while the monitor ended the document
  return writer.outcome();
}

}  // namespace winplat::spoolsv
