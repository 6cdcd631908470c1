// AddPrinterW, DeletePrinter, SetPrinterW.
#include <windows.h>
#include <winddiui.h>
#include <winspool.h>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "spool/access_rights.h"
#include "spool/change_log.h"
#include "spool/changed_fields.h"
#include "spool/document_state.h"
#include "spool/driver_store.h"
#include "spool/driver_ui.h"
#include "spool/job_store.h"
#include "spool/port_list.h"
#include "spool/printer_handles.h"
#include "spool/printer_rename.h"
#include "spool/printer_store.h"
#include "spool/spool_call.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

constexpr size_t kMaxPrinterName = 220;
constexpr size_t kMinDevModeSize = offsetof(DEVMODEW, dmFields) + sizeof(DWORD);

bool valid_printer_name(std::u16string_view name) {
  return !name.empty() && name.size() <= kMaxPrinterName && name.find_first_of(u"\\,") == std::u16string_view::npos;
}

bool ports_exist(std::u16string_view ports) {
  if (ports.empty()) return false;
  while (!ports.empty()) {
    auto comma = ports.find(u',');
    if (!port_exists(ports.substr(0, comma))) return false;
    if (comma == std::u16string_view::npos) break;
    ports = ports.substr(comma + 1);
  }
  return true;
}

// The parts of a PRINTER_INFO_2 that AddPrinter and SetPrinter check the same way.
DWORD check_info_2(const PRINTER_INFO_2W& info) {
  if (!info.pDriverName || !load_driver(local_environment(), wview(info.pDriverName)))
    return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (!info.pPortName || !ports_exist(wview(info.pPortName))) return ERROR_UNKNOWN_PORT;
  if (!info.pPrintProcessor || !equal_nocase(wview(info.pPrintProcessor), kDefaultPrintProcessor))
    return ERROR_UNKNOWN_PRINTPROCESSOR;
  if (info.pDatatype && !is_known_datatype(wview(info.pDatatype))) return ERROR_INVALID_DATATYPE;
  if (info.Priority > MAX_PRIORITY || info.DefaultPriority > MAX_PRIORITY) return ERROR_INVALID_PRIORITY;
  if (info.pDevMode && info.pDevMode->dmSize < kMinDevModeSize) return ERROR_INVALID_PARAMETER;
  return ERROR_SUCCESS;
}

void apply_info_2(PrinterRecord& r, const PRINTER_INFO_2W& info) {
  r.share_name = wview(info.pShareName);
  r.port = wview(info.pPortName);
  r.driver = wview(info.pDriverName);
  r.comment = wview(info.pComment);
  r.location = wview(info.pLocation);
  if (info.pDevMode) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(info.pDevMode);
    r.devmode.assign(bytes, bytes + info.pDevMode->dmSize + info.pDevMode->dmDriverExtra);
  }
  r.sep_file = wview(info.pSepFile);
  r.print_processor = wview(info.pPrintProcessor);
  r.datatype = info.pDatatype ? std::u16string(wview(info.pDatatype)) : u"RAW";
  r.parameters = wview(info.pParameters);
  r.attributes = info.Attributes & ~PRINTER_ATTRIBUTE_LOCAL;
  r.priority = info.Priority ? info.Priority : DEF_PRIORITY;
  r.default_priority = info.DefaultPriority;
  r.start_time = info.StartTime;
  r.until_time = info.UntilTime;
}

HANDLE add_printer(const PRINTER_INFO_2W& info) {
  std::u16string_view name = wview(info.pPrinterName);
  if (!valid_printer_name(name)) return SetLastError(ERROR_INVALID_PRINTER_NAME), nullptr;
  if (printer_exists(name)) return SetLastError(ERROR_PRINTER_ALREADY_EXISTS), nullptr;
  if (DWORD e = check_info_2(info)) return SetLastError(e), nullptr;
  PrinterRecord rec;
  rec.name = name;
  apply_info_2(rec, info);
  if (LSTATUS rc = save_printer(rec); rc != ERROR_SUCCESS) return SetLastError(DWORD(rc)), nullptr;
  forget_rename(rec.name);
  changes::post(PRINTER_CHANGE_ADD_PRINTER, rec.name);
  auto h = std::make_shared<PrinterHandle>();
  h->printer = rec.name;
  h->access = PRINTER_ALL_ACCESS;
  return insert_handle(std::move(h));
}

BOOL control_printer(PrinterRecord& rec, DWORD command, LPBYTE arg) {
  switch (command) {
    case PRINTER_CONTROL_PAUSE: rec.status |= PRINTER_STATUS_PAUSED; break;
    case PRINTER_CONTROL_RESUME: rec.status &= ~PRINTER_STATUS_PAUSED; break;
    case PRINTER_CONTROL_SET_STATUS:
      // The status travels in the pointer argument itself.
      rec.status = (DWORD(reinterpret_cast<uintptr_t>(arg)) & ~PRINTER_STATUS_PENDING_DELETION) |
                   (rec.status & PRINTER_STATUS_PENDING_DELETION);
      break;
    case PRINTER_CONTROL_PURGE:
      for (const auto& job : jobs::list(rec.name)) {
        if (job.status & (JOB_STATUS_SPOOLING | JOB_STATUS_PRINTING))
          jobs::update(job.id, [](JobRecord& j) { j.status |= JOB_STATUS_DELETING; });
        else
          jobs::remove(job.id);
      }
      break;
    default: return fail(ERROR_INVALID_PRINTER_COMMAND);
  }
  return save_printer_status(rec.name, rec.status) == ERROR_SUCCESS ? TRUE : fail(ERROR_INVALID_PRINTER_STATE);
}

// A new pPrinterName renames the printer: its key, data and jobs move to the new name.
BOOL set_printer_2(PrinterRecord& rec, const PRINTER_INFO_2W& info, std::u16string& old_name) {
  std::u16string_view wanted = info.pPrinterName ? wview(info.pPrinterName) : std::u16string_view(rec.name);
  bool rename = wanted != rec.name;
  if (rename && !valid_printer_name(wanted)) return fail(ERROR_INVALID_PRINTER_NAME);
  if (rename && !equal_nocase(wanted, rec.name) && printer_exists(wanted)) return fail(ERROR_PRINTER_ALREADY_EXISTS);
  if (DWORD e = check_info_2(info)) return fail(e);
  apply_info_2(rec, info);
  if (rename) {
    old_name = rec.name;
    rec.name = wanted;
    LSTATUS rc = rename_printer(old_name, rec);
    return rc == ERROR_SUCCESS ? TRUE : fail(DWORD(rc));
  }
  LSTATUS rc = save_printer(rec);
  return rc == ERROR_SUCCESS ? TRUE : fail(DWORD(rc));
}

}  // namespace

void reap_printer_if_done(std::u16string_view printer) {
  auto rec = load_printer(printer);
  if (rec && (rec->status & PRINTER_STATUS_PENDING_DELETION) && jobs::list(rec->name).empty() &&
      remove_printer(rec->name) == ERROR_SUCCESS)
    changes::post(PRINTER_CHANGE_DELETE_PRINTER, rec->name);
}

}  // namespace winplat::spool

using namespace winplat::spool;

HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
  return winplat::edge::call("AddPrinterW", nullptr, kInternalError, [&]() -> HANDLE {
    if (!is_local_server(pName)) return SetLastError(ERROR_INVALID_NAME), nullptr;
    if (Level != 2) return SetLastError(ERROR_INVALID_LEVEL), nullptr;
    if (!pPrinter) return SetLastError(ERROR_INVALID_PARAMETER), nullptr;
    if (!caller_is_admin()) return SetLastError(ERROR_ACCESS_DENIED), nullptr;
    ensure_state();
    HANDLE h = add_printer(*reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter));
    // The new printer's library gives it its own settings before the caller sees the handle.
    auto added = h ? find_handle(h) : nullptr;
    if (auto rec = added ? load_printer(added->printer) : std::nullopt)
      notify_printer_event(*rec, PRINTER_EVENT_INITIALIZE);
    return h;
  });
}

// With jobs in its queue the printer is only marked pending deletion, as Windows does: it takes no new
// documents and goes when its last job is gone.
BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
  return winplat::edge::call("DeletePrinter", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return fail(ERROR_ACCESS_DENIED);
    auto rec = handle_printer(*h);
    if (!rec) return FALSE;
    if (rec->status & PRINTER_STATUS_PENDING_DELETION) return fail(ERROR_PRINTER_DELETED);
    // The library hears of the deletion while the printer and its data are still there.
    notify_printer_event(*rec, PRINTER_EVENT_DELETE);
    if (!jobs::list(rec->name).empty()) {
      LSTATUS rc = save_printer_status(rec->name, rec->status | PRINTER_STATUS_PENDING_DELETION);
      if (rc != ERROR_SUCCESS) return fail(DWORD(rc));
      changes::post(PRINTER_CHANGE_SET_PRINTER, rec->name, 0, {}, field_bit(PRINTER_NOTIFY_FIELD_STATUS));
      return TRUE;
    }
    LSTATUS rc = remove_printer(rec->name);
    if (rc != ERROR_SUCCESS) return fail(DWORD(rc));
    changes::post(PRINTER_CHANGE_DELETE_PRINTER, rec->name);
    return TRUE;
  });
}

BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
  return winplat::edge::call("SetPrinterW", FALSE, kInternalError, [&]() -> BOOL {
    auto h = printer_handle(hPrinter);
    if (!h) return FALSE;
    if (Level != 0 && Level != 2) return fail(ERROR_INVALID_LEVEL);
    if (!(h->access & PRINTER_ACCESS_ADMINISTER)) return fail(ERROR_ACCESS_DENIED);
    auto rec = handle_printer(*h);
    if (!rec) return FALSE;
    const PrinterRecord before = *rec;
    if (Level == 2) {
      if (!pPrinter) return fail(ERROR_INVALID_PARAMETER);
      std::u16string old_name;
      if (!set_printer_2(*rec, *reinterpret_cast<const PRINTER_INFO_2W*>(pPrinter), old_name)) return FALSE;
      if (!old_name.empty()) h->printer = rec->name;
      BOOL ok = Command ? control_printer(*rec, Command, nullptr) : TRUE;
      changes::post(PRINTER_CHANGE_SET_PRINTER, rec->name, 0, old_name, printer_fields_changed(before, *rec));
      return ok;
    }
    if (Command == 0) return fail(ERROR_INVALID_PRINTER_COMMAND);
    if (!control_printer(*rec, Command, pPrinter)) return FALSE;
    changes::post(PRINTER_CHANGE_SET_PRINTER, rec->name, 0, {}, printer_fields_changed(before, *rec));
    return TRUE;
  });
}
