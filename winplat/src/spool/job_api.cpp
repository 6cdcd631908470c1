// GetJobW, EnumJobsW, SetJobW.
#include <windows.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/document_state.h"
#include "spool/job_info.h"
#include "spool/printer_handles.h"
#include "spool/printer_store.h"
#include "spool/spool_call.h"

namespace winplat::spool {
namespace {

// Status bits that a monitor reports through SetJob level 1; the others change only by JOB_CONTROL_*.
constexpr DWORD kSettableStatus = JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT | JOB_STATUS_PRINTED |
                                  JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_USER_INTERVENTION | JOB_STATUS_COMPLETE;

struct QueuedJob {
  JobRecord job;
  DWORD position = 0;
};

std::optional<QueuedJob> queued_job(const PrinterHandle& h, DWORD id) {
  auto all = jobs::list(h.printer);
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i].id == id) return QueuedJob{std::move(all[i]), DWORD(i + 1)};
  return std::nullopt;
}

bool may_control(const JobRecord& job) {
  return caller_is_admin() || equal_nocase(job.user, from_utf8(machine::effective_identity().user));
}

bool keeps_printed(const JobRecord& job) {
  auto printer = load_printer(job.printer);
  return (printer && (printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) || (job.status & JOB_STATUS_RETAINED);
}

void remove_job(const JobRecord& job) {
  jobs::remove(job.id);
  reap_printer_if_done(job.printer);
}

// A job that a writer or the despooler still holds is marked; the holder removes it when it lets go.
void delete_job(const JobRecord& job) {
  if (job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING)) {
    jobs::update(job.id, [](JobRecord& j) { j.status |= JOB_STATUS_DELETING; });
    return;
  }
  remove_job(job);
}

void set_bits(DWORD id, DWORD set, DWORD clear) {
  jobs::update(id, [&](JobRecord& j) { j.status = (j.status & ~clear) | set; });
}

BOOL control_job(const JobRecord& job, DWORD command) {
  switch (command) {
    case JOB_CONTROL_PAUSE: set_bits(job.id, JOB_STATUS_PAUSED, 0); return TRUE;
    case JOB_CONTROL_RESUME: set_bits(job.id, 0, JOB_STATUS_PAUSED); return TRUE;
    case JOB_CONTROL_CANCEL:
    case JOB_CONTROL_DELETE: delete_job(job); return TRUE;
    case JOB_CONTROL_RESTART: set_bits(job.id, JOB_STATUS_RESTART, JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE); return TRUE;
    case JOB_CONTROL_SENT_TO_PRINTER: set_bits(job.id, JOB_STATUS_COMPLETE, 0); return TRUE;
    case JOB_CONTROL_RETAIN: set_bits(job.id, JOB_STATUS_RETAINED, 0); return TRUE;
    case JOB_CONTROL_LAST_PAGE_EJECTED:
      set_bits(job.id, JOB_STATUS_PRINTED, 0);
      // While the despooler holds the job it ends the job itself after EndDocPort.
      if (!keeps_printed(job) && !(job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING))) remove_job(job);
      return TRUE;
    case JOB_CONTROL_RELEASE:
      set_bits(job.id, 0, JOB_STATUS_RETAINED);
      if ((job.status & JOB_STATUS_PRINTED) && !(job.status & JOB_STATUS_SPOOLING)) {
        auto now = jobs::load(job.id);
        if (now && !keeps_printed(*now)) remove_job(*now);
      }
      return TRUE;
    default: return fail(ERROR_INVALID_PARAMETER);
  }
}

BOOL set_job_info_1(DWORD id, const JOB_INFO_1W& info) {
  if (info.Priority != NO_PRIORITY && (info.Priority < MIN_PRIORITY || info.Priority > MAX_PRIORITY))
    return fail(ERROR_INVALID_PRIORITY);
  jobs::update(id, [&](JobRecord& j) {
    if (info.pDocument) j.document = wview(info.pDocument);
    j.status_text = wview(info.pStatus);
    if (info.Priority != NO_PRIORITY) j.priority = info.Priority;
    j.status = (j.status & ~kSettableStatus) | (info.Status & kSettableStatus);
  });
  return TRUE;
}

}  // namespace
}  // namespace winplat::spool

using namespace winplat::spool;

BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded) {
  return winplat::edge::call("GetJobW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (!pcbNeeded) return fail(RPC_X_NULL_REF_POINTER);
    size_t record = job_level_size(Level);
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    auto q = queued_job(*h, JobId);
    if (!q) return fail(ERROR_INVALID_PARAMETER);
    return pack(pJob, cbBuf, pcbNeeded, record,
                [&](Packer& pk, BYTE* records) { fill_job(Level, q->job, q->position, pk, records); });
  });
}

BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                      LPDWORD pcbNeeded, LPDWORD pcReturned) {
  return winplat::edge::call("EnumJobsW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (!pcbNeeded || !pcReturned) return fail(RPC_X_NULL_REF_POINTER);
    *pcReturned = 0;
    size_t record = job_level_size(Level);
    if (record == 0) return fail(ERROR_INVALID_LEVEL);
    auto all = jobs::list(h->printer);
    size_t first = std::min<size_t>(FirstJob, all.size());
    size_t count = std::min<size_t>(NoJobs, all.size() - first);
    BOOL ok = pack(pJob, cbBuf, pcbNeeded, record * count, [&](Packer& pk, BYTE* records) {
      for (size_t i = 0; i < count; ++i) fill_job(Level, all[first + i], DWORD(first + i + 1), pk, records + i * record);
    });
    if (ok) *pcReturned = DWORD(count);
    return ok;
  });
}

BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command) {
  return winplat::edge::call("SetJobW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    auto q = queued_job(*h, JobId);
    if (!q) return fail(ERROR_INVALID_PARAMETER);
    if (!may_control(q->job)) return fail(ERROR_ACCESS_DENIED);
    if (Level == 1) {
      if (!pJob) return fail(ERROR_INVALID_PARAMETER);
      if (!set_job_info_1(JobId, *reinterpret_cast<const JOB_INFO_1W*>(pJob))) return FALSE;
    } else if (Level != 0) {
      return fail(ERROR_INVALID_LEVEL);
    }
    if (Command == 0) return Level ? TRUE : fail(ERROR_INVALID_PARAMETER);
    auto now = jobs::load(JobId);
    return now ? control_job(*now, Command) : fail(ERROR_INVALID_PARAMETER);
  });
}
