// A change-notification object: the changes of one printer (or, for a server handle, of every printer)
// that match its filter or alter a field it asked for, gathered from the machine's change log while they wait to be
// fetched. What it keeps is bounded: past kMaxPending changed objects it only remembers that changes were discarded.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "kernel/waitable.h"
#include "spool/change_log.h"

namespace winplat::spool {

inline constexpr size_t kMaxPending = 64;

// The fields a caller asked for in PRINTER_NOTIFY_OPTIONS.
struct NotifyFields {
  bool printer_type = false;
  bool job_type = false;
  std::vector<WORD> printer_fields;
  std::vector<WORD> job_fields;
  uint32_t printer_mask = 0;  // bit n: printer field n asked for
  uint32_t job_mask = 0;
};

struct PendingPrinter {
  std::u16string name;
  bool deleted = false;
  uint32_t fields = 0;  // the fields that changed
};
struct PendingJob {
  DWORD id = 0;
  std::u16string printer;
  bool deleted = false;
  uint32_t fields = 0;
};

// What one FindNextPrinterChangeNotification takes.
struct TakenChanges {
  DWORD flags = 0;
  bool discarded = false;  // reported instead of the changes, which stay for the refresh
  bool refresh = false;    // the whole state is to be reported
  std::vector<PendingPrinter> printers;
  std::vector<PendingJob> jobs;
};

class ChangeNotification : public kernel::Waitable {
 public:
  // printer empty: a server handle, which sees every printer's changes.
  ChangeNotification(std::u16string printer, DWORD filter, std::optional<NotifyFields> fields, uint64_t cursor);
  const char* type_name() const override { return "PrinterChangeNotification"; }
  bool is_signalled(DWORD tid) const override;
  std::optional<std::chrono::milliseconds> poll_interval() const override { return std::chrono::milliseconds(10); }

  TakenChanges take(bool refresh);
  const std::optional<NotifyFields>& fields() const { return fields_; }
  bool server() const { return server_; }
  std::u16string printer() const;

 private:
  void collect() const;  // lock_ held
  void absorb(const changes::Change& c) const;
  bool pending() const;
  void drop_pending() const;

  const bool server_;
  const DWORD filter_;
  const std::optional<NotifyFields> fields_;

  mutable std::mutex lock_;
  mutable std::u16string printer_;  // follows renames
  mutable bool gone_ = false;       // the printer was deleted
  mutable uint64_t cursor_;
  mutable DWORD flags_ = 0;
  mutable bool discarded_ = false;
  mutable bool discard_reported_ = false;
  mutable std::map<std::u16string, PendingPrinter> printers_;  // by folded name
  mutable std::map<DWORD, PendingJob> jobs_;
};

}  // namespace winplat::spool
