// One job through its printer's port: StartDocPort (level 1), the spool file through WritePort as the
// spooler writes it (what a write did not take is offered again; a write that takes nothing is tried a
// bounded number of times), EndDocPort; all of it as the job's submitter.
#pragma once
#include <windows.h>

#include <functional>

#include "spool/job_store.h"
#include "spoolsv/printer_port.h"

namespace winplat::spoolsv {

// kInterrupted: the service is stopping; the job waits in the queue for the next start.
enum class JobEnd { kPrinted, kCancelled, kRestarted, kFailed, kInterrupted };

struct JobOutcome {
  JobEnd end = JobEnd::kPrinted;
  DWORD error = 0;  // kFailed: why
};

// How many times in a row a write may take nothing before the job fails, and the pause between them.
inline constexpr int kZeroWriteRetries = 10;
inline constexpr DWORD kZeroWritePauseMs = 100;
// The most the despooler offers in one WritePort (machine.ini [spooler] WritePlan may cut smaller:
// write_plan.h).
inline constexpr size_t kWriteChunk = 65536;

// `go_on` is called with the job's record each time the despooler reads it between writes; false
// interrupts the job.
using JobWatch = std::function<bool(const spool::JobRecord&)>;
JobOutcome despool_job(const PrinterPort& port, const spool::JobRecord& job, const JobWatch& go_on);

}  // namespace winplat::spoolsv
