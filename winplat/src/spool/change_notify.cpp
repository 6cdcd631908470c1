#include "spool/change_notify.h"

#include "base/utf16.h"

namespace winplat::spool {
namespace {

constexpr DWORD kPrinterChanges =
    PRINTER_CHANGE_ADD_PRINTER | PRINTER_CHANGE_SET_PRINTER | PRINTER_CHANGE_DELETE_PRINTER;
constexpr DWORD kJobChanges = PRINTER_CHANGE_ADD_JOB | PRINTER_CHANGE_SET_JOB | PRINTER_CHANGE_DELETE_JOB;

}  // namespace

ChangeNotification::ChangeNotification(std::u16string printer, DWORD filter, std::optional<NotifyFields> fields,
                                       uint64_t cursor)
    : server_(printer.empty()),
      filter_(filter),
      fields_(std::move(fields)),
      printer_(std::move(printer)),
      cursor_(cursor) {}

std::u16string ChangeNotification::printer() const {
  std::lock_guard guard(lock_);
  return printer_;
}

bool ChangeNotification::pending() const {
  if (discarded_) return !discard_reported_;
  return flags_ != 0 || !printers_.empty() || !jobs_.empty();
}

void ChangeNotification::drop_pending() const {
  printers_.clear();
  jobs_.clear();
}

void ChangeNotification::absorb(const changes::Change& c) const {
  if (!server_) {
    if (gone_) return;
    bool renamed_from = !c.old_name.empty() && equal_nocase(c.old_name, printer_);
    if (!renamed_from && !equal_nocase(c.printer, printer_)) return;
    if (renamed_from) printer_ = c.printer;
    if (c.flags & PRINTER_CHANGE_DELETE_PRINTER) gone_ = true;
  }
  bool printer_fields =
      fields_ && fields_->printer_type && (c.flags & kPrinterChanges) && (c.fields & fields_->printer_mask);
  bool job_fields = fields_ && fields_->job_type && (c.flags & kJobChanges) && c.job && (c.fields & fields_->job_mask);
  if (!(c.flags & filter_) && !printer_fields && !job_fields) return;
  flags_ |= c.flags & filter_;
  if (discarded_) return;
  if (printer_fields) {
    uint32_t earlier = 0;
    if (!c.old_name.empty()) {
      auto it = printers_.find(fold_upper(c.old_name));
      if (it != printers_.end()) earlier = it->second.fields, printers_.erase(it);
    }
    PendingPrinter& p = printers_[fold_upper(c.printer)];
    p.name = c.printer;
    p.deleted = p.deleted || (c.flags & PRINTER_CHANGE_DELETE_PRINTER);
    p.fields |= earlier | c.fields;
  }
  if (job_fields) {
    PendingJob& j = jobs_[c.job];
    j.id = c.job;
    j.printer = c.printer;
    j.deleted = j.deleted || (c.flags & PRINTER_CHANGE_DELETE_JOB);
    j.fields |= c.fields;
  }
  if (printers_.size() + jobs_.size() > kMaxPending) {
    discarded_ = true;
    drop_pending();
  }
}

void ChangeNotification::collect() const {
  changes::ReadResult read = changes::read_from(cursor_);
  cursor_ = read.next;
  if (read.lost && fields_ && !discarded_) {
    discarded_ = true;
    drop_pending();
  }
  for (const auto& c : read.changes) absorb(c);
}

bool ChangeNotification::is_signalled(DWORD) const {
  std::lock_guard guard(lock_);
  collect();
  return pending();
}

TakenChanges ChangeNotification::take(bool refresh) {
  std::lock_guard guard(lock_);
  collect();
  TakenChanges out;
  out.flags = flags_;
  if (discarded_ && !refresh) {
    // The changes stay for the refresh that the caller is to ask for; until then nothing signals.
    out.discarded = true;
    discard_reported_ = true;
    return out;
  }
  out.refresh = refresh;
  for (auto& [_, p] : printers_) out.printers.push_back(std::move(p));
  for (auto& [_, j] : jobs_) out.jobs.push_back(std::move(j));
  flags_ = 0;
  discarded_ = discard_reported_ = false;
  drop_pending();
  return out;
}

}  // namespace winplat::spool
