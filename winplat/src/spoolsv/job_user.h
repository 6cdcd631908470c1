// The despooler thread acting as a job's submitter for the monitor calls of that job, as the spooler
// impersonates the job's client; the thread's own identity again when the scope ends.
#pragma once
#include "spool/job_store.h"

namespace winplat::spoolsv {

class JobUserScope {
 public:
  explicit JobUserScope(const spool::JobRecord& job);
  ~JobUserScope();
  JobUserScope(const JobUserScope&) = delete;
  JobUserScope& operator=(const JobUserScope&) = delete;
};

}  // namespace winplat::spoolsv
