#include "spool/printer_handles.h"

#include <unistd.h>

#include "base/handle_map.h"
#include "spool/printer_rename.h"

#include <winplat/control.h>

namespace winplat::spool {
namespace {

HandleMap<std::shared_ptr<PrinterHandle>>& table() {
  static auto* t = new HandleMap<std::shared_ptr<PrinterHandle>>(HandleFamily::kPrinter);
  return *t;
}

uintptr_t key(HANDLE h) { return reinterpret_cast<uintptr_t>(h); }

void drop_all() {
  table().clear([](const std::shared_ptr<PrinterHandle>& h) {
    if (h->spool_fd >= 0) ::close(h->spool_fd);
  });
}

const bool g_reset_hook = (OnMachineSwitch(drop_all), true);

}  // namespace

HANDLE insert_handle(std::shared_ptr<PrinterHandle> h) { return reinterpret_cast<HANDLE>(table().insert(std::move(h))); }

std::shared_ptr<PrinterHandle> find_handle(HANDLE h) { return table().find(key(h)); }

std::shared_ptr<PrinterHandle> printer_handle(HANDLE h) {
  auto found = find_handle(h);
  if (!found || found->kind == PrinterHandle::Kind::Server || found->kind == PrinterHandle::Kind::Xcv) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  follow_rename(*found);
  return found;
}

std::shared_ptr<PrinterHandle> take_handle(HANDLE h) { return table().take(key(h)); }

std::optional<PrinterRecord> handle_printer(PrinterHandle& h) {
  auto rec = load_printer(h.printer);
  if (!rec) {
    // Renamed just now, before its rename was announced.
    h.renames_seen = UINT64_MAX;
    follow_rename(h);
    rec = load_printer(h.printer);
  }
  if (!rec) SetLastError(ERROR_PRINTER_DELETED);
  return rec;
}

}  // namespace winplat::spool
