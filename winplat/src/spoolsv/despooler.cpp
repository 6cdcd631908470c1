/*
 * Runs a thread for one printer that polls its stored record and queue and prints ready jobs one
 * at a time. Each turn of run checks the port with port_ready, picks a job with next_job and
 * passes it to print, which calls despool_job and lets finish write the result back to the job
 * store. lock_ guards stopping_ and ended_, both signalled through changed_; the port, the lookup
 * time and the mirrored bits belong to the thread alone and need no lock.
 */
#include "spoolsv/despooler.h"

#include <winplat/control.h>
#include <winspool.h>

#include <chrono>

#include "base/utf16.h"
#include "spool/change_log.h"
#include "spool/changed_fields.h"
#include "spool/document_state.h"
#include "spool/job_changes.h"
#include "spool/printer_store.h"

namespace winplat::spoolsv {
namespace {

constexpr DWORD kPollMs = 20;
constexpr ULONGLONG kLookupMs = 500;  // between tries to find or open a printer's port

// machine.ini [spooler] OpenPorts=first-job: a printer's port is opened when its first job is to be
// despooled, not when the service starts; it stays open from then on.
bool opens_ports_at_first_job() { return MachineSetting("spooler", "OpenPorts", "") == "first-job"; }

// A job the despooler may take: spooled, not held, not taken, not done (unless restarted).
bool ready(DWORD status) {
  if (status & (JOB_STATUS_SPOOLING | JOB_STATUS_PAUSED | JOB_STATUS_DELETING | JOB_STATUS_DELETED |
                JOB_STATUS_PRINTING))
    return false;
  // Restart outranks an earlier result, so PRINTED with RESTART is ready, but PAUSED with RESTART
  // was already refused above.
  if (status & JOB_STATUS_RESTART) return true;
  return !(status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE | JOB_STATUS_ERROR | JOB_STATUS_BLOCKED_DEVQ));
}

bool keeps_printed(const spool::JobRecord& job) {
  auto printer = spool::load_printer(job.printer);
  return (printer && (printer->attributes & PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS)) || (job.status & JOB_STATUS_RETAINED);
}

void set_printer_bits(std::u16string_view name, DWORD set, DWORD clear) {
  auto printer = spool::load_printer(name);
  if (!printer) return;
  // Clears before it sets, so a bit in both masks ends up set. An unchanged status is neither
  // saved nor announced.
  DWORD now = (printer->status & ~clear) | set;
  if (now != printer->status && spool::save_printer_status(printer->name, now) == ERROR_SUCCESS)
    spool::changes::post(PRINTER_CHANGE_SET_PRINTER, printer->name, 0, {},
                         spool::field_bit(PRINTER_NOTIFY_FIELD_STATUS));
}

// What a monitor reports on its job shows on the printer while the job prints.
DWORD printer_bits_of(DWORD job_status) {
  DWORD bits = 0;
  if (job_status & JOB_STATUS_ERROR) bits |= PRINTER_STATUS_ERROR;
  if (job_status & JOB_STATUS_OFFLINE) bits |= PRINTER_STATUS_OFFLINE;
  if (job_status & JOB_STATUS_PAPEROUT) bits |= PRINTER_STATUS_PAPER_OUT;
  if (job_status & JOB_STATUS_USER_INTERVENTION) bits |= PRINTER_STATUS_USER_INTERVENTION;
  return bits;
}

void remove_job(const spool::JobRecord& job) {
  spool::jobs::remove(job.id);
  spool::reap_printer_if_done(job.printer);
}

}  // namespace

Despooler::Despooler(MonitorSet& monitors, std::u16string printer)
    : monitors_(monitors), printer_(std::move(printer)) {
  // Started in the body, when all members that run uses have been constructed.
  thread_ = std::thread([this] { run(); });
}

Despooler::~Despooler() {
  stop();
  // Blocks for as long as a monitor call in progress takes to return.
  thread_.join();
}

void Despooler::stop() {
  std::lock_guard guard(lock_);
  stopping_ = true;
  changed_.notify_all();
}

bool Despooler::wait_end(DWORD ms) {
  std::unique_lock guard(lock_);
  return changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return ended_; });
}

bool Despooler::ended() {
  std::lock_guard guard(lock_);
  return ended_;
}

bool Despooler::wait_or_stop(DWORD ms) {
  std::unique_lock guard(lock_);
  // The predicate is tested before waiting, so 0 ms merely checks for a stop.
  changed_.wait_for(guard, std::chrono::milliseconds(ms), [&] { return stopping_; });
  return stopping_;
}

void Despooler::run() {
  // The job store's change count at the last look; while it stays the same, the queue isn't listed
  // again. Resetting it forces a look at the next turn.
  std::optional<uint64_t> seen_count;
  DWORD open_error = 0;
  const bool at_first_job = opens_ports_at_first_job();
  for (bool first = true; !wait_or_stop(first ? 0 : kPollMs); first = false) {
    auto printer = spool::load_printer(printer_);
    if (!printer) break;
    bool waits_for_job = at_first_job && !port_;
    bool ready_port = !waits_for_job && port_ready(*printer, open_error);
    // An unknown port leaves the jobs waiting, whereas another open error goes on and fails the
    // next ready job.
    if (!waits_for_job && !ready_port && open_error == ERROR_UNKNOWN_PORT) continue;  // not a port of a loaded monitor
    // Read before the queue is listed, so a change made during the listing shows up as a new count
    // next turn.
    auto count = spool::jobs::current_count();
    if (count && count == seen_count && !first) continue;
    seen_count = count;
    if (printer->status & PRINTER_STATUS_PAUSED) {
      // Lets the first turn after the pause list the queue even if no job has changed since.
      seen_count.reset();
      continue;
    }
    auto job = next_job();
    if (!job) continue;
    if (waits_for_job) {
      ready_port = port_ready(*printer, open_error);
      if (!ready_port && open_error == ERROR_UNKNOWN_PORT) {
        seen_count.reset();  // looked for again at the next turn
        continue;
      }
    }
    // Only one job is taken per turn, and others may be waiting without any further change to the
    // count.
    seen_count.reset();
    if (!ready_port) {
      finish(*job, {JobEnd::kFailed, open_error});
      continue;
    }
    print(*job, *printer);
  }
  // Closed before ended_ is set, because wait_end promises its caller a closed port.
  port_.reset();
  std::lock_guard guard(lock_);
  ended_ = true;
  changed_.notify_all();
}

bool Despooler::port_ready(const spool::PrinterRecord& printer, DWORD& error) {
  std::u16string port = first_port(printer);
  // A printer moved to another port fails this test, and the old port is closed before the new one
  // is looked up.
  if (port_ && equal_nocase(port, port_name_)) return true;
  port_.reset();
  port_name_.clear();
  // `error` must keep its value between calls. After a failure at tick 1000, calls before 1500
  // return false with the same error and no new lookup.
  if (error && GetTickCount64() < next_lookup_) return false;  // a failed lookup or open is tried again later
  next_lookup_ = GetTickCount64() + kLookupMs;
  MonitorLibrary* owner = monitors_.owner_of(port);
  if (!owner) {
    error = ERROR_UNKNOWN_PORT;
    return false;
  }
  port_ = PrinterPort::open(monitors_, *owner, printer, error);
  if (!port_) return false;
  port_name_ = port;
  error = 0;
  return true;
}

std::optional<spool::JobRecord> Despooler::next_job() {
  for (auto& job : spool::jobs::list(printer_))
    if (ready(job.status)) return std::move(job);
  return std::nullopt;
}

void Despooler::print(const spool::JobRecord& job, const spool::PrinterRecord& printer) {
  constexpr DWORD kRestartable = JOB_STATUS_RESTART | JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE;
  // RESTART has to go before despool_job starts, or its first check would end the job as
  // restarted. Old result bits go too, so a PRINTED bit seen in finish comes from this run.
  spool::jobs::update(job.id, [&](spool::JobRecord& j) { j.status = (j.status & ~kRestartable) | JOB_STATUS_PRINTING; });
  set_printer_bits(printer.name, PRINTER_STATUS_PRINTING, PRINTER_STATUS_ERROR);
  auto outcome = despool_job(*port_, job, [&](const spool::JobRecord& now) {
    mirror_job_status(now.status);
    std::lock_guard guard(lock_);
    return !stopping_;
  });
  // Must precede the next line: clearing a mirrored error afterwards would wipe the
  // PRINTER_STATUS_ERROR that a failed job sets.
  mirror_job_status(0);
  set_printer_bits(printer.name, outcome.end == JobEnd::kFailed ? PRINTER_STATUS_ERROR : 0, PRINTER_STATUS_PRINTING);
  finish(job, outcome);
}

void Despooler::mirror_job_status(DWORD job_status) {
  DWORD bits = printer_bits_of(job_status);
  if (bits == mirrored_) return;
  // Clears just the bits mirrored earlier: going from offline and paper out to paper out alone
  // clears offline.
  set_printer_bits(printer_, bits, mirrored_ & ~bits);
  mirrored_ = bits;
}

// Works on the stored record, as `job` predates the printing. A restarted job keeps its RESTART
// bit and an interrupted one merely loses PRINTING, so ready accepts both again.
void Despooler::finish(const spool::JobRecord& job, const JobOutcome& outcome) {
  bool gone = false;
  bool stacked = port_ && port_->stacked();
  spool::jobs::update(job.id, [&](spool::JobRecord& j) {
    j.status &= ~JOB_STATUS_PRINTING;
    gone = j.status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED);
    if (gone) return;
    if (outcome.end == JobEnd::kFailed) j.status |= JOB_STATUS_ERROR;
    if (outcome.end != JobEnd::kPrinted) return;
    j.pages_printed = j.pages;
    // A language monitor says when the printer has really finished (last page ejected).
    j.status |= stacked && !(j.status & JOB_STATUS_PRINTED) ? JOB_STATUS_COMPLETE : JOB_STATUS_PRINTED;
  });
  auto now = spool::jobs::load(job.id);
  if (!now) return;
  // A COMPLETE job stays queued until PRINTED appears, and a failed one stays with its error bit.
  if (gone || outcome.end == JobEnd::kCancelled || ((now->status & JOB_STATUS_PRINTED) && !keeps_printed(*now)))
    remove_job(*now);
}

}  // namespace winplat::spoolsv
