// One job through its printer's port: StartDocPort (level 1), the spool file through WritePort as the
// spooler writes it (what a write did not take is offered again; a write that takes nothing is tried a
// bounded number of times), EndDocPort; all of it as the job's submitter.
#pragma once
#include <windows.h>

#include <functional>

#include "spool/job_store.h"
#include "spoolsv/printer_port.h"

namespace winplat::spoolsv {

enum class JobEnd { kPrinted, kCancelled, kRestarted, kFailed };

struct JobOutcome {
  JobEnd end = JobEnd::kPrinted;
  DWORD error = 0;  // kFailed: why
};

// How many times in a row a write may take nothing before the job fails, and the pause between them.
inline constexpr int kZeroWriteRetries = 10;
inline constexpr DWORD kZeroWritePauseMs = 100;
// The most the despooler offers in one WritePort.
inline constexpr size_t kWriteChunk = 65536;

// `seen` is called with the job's record each time the despooler reads it between writes.
JobOutcome despool_job(const PrinterPort& port, const spool::JobRecord& job,
                       const std::function<void(const spool::JobRecord&)>& seen);

}  // namespace winplat::spoolsv
