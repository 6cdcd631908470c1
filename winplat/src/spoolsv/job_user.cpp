/*
 * Puts the submitter's identity, with its session and admin standing, on the current thread for
 * the scope's life; construct and destroy it on that same thread.
 */
#include "spoolsv/job_user.h"

#include "base/machine.h"
#include "base/utf16.h"
#include "kernel/thread_state.h"
#include "kernel/token_thread.h"

namespace winplat::spoolsv {

namespace kp = kernel::processes;

JobUserScope::JobUserScope(const spool::JobRecord& job) {
  machine::Identity id;
  id.user = to_utf8(job.user);
  id.session = job.session;
  id.admin = machine::is_admin(id.user);
  kp::impersonate(id, SecurityImpersonation);
}

JobUserScope::~JobUserScope() { kp::set_thread_token(kernel::current_thread_id(), nullptr); }

}  // namespace winplat::spoolsv
