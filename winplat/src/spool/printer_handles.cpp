#include "spool/printer_handles.h"

#include <unistd.h>

#include <map>

#include <winplat/control.h>

namespace winplat::spool {
namespace {

struct Table {
  std::mutex lock;
  // Far from the kernel table's small values, so a kernel handle is never mistaken for one.
  uintptr_t next = 0x5F0000000010;
  std::map<uintptr_t, std::shared_ptr<PrinterHandle>> handles;
};

Table& table() {
  static auto* t = new Table;
  return *t;
}

void drop_all() {
  auto& t = table();
  std::lock_guard guard(t.lock);
  for (auto& [value, h] : t.handles)
    if (h->spool_fd >= 0) ::close(h->spool_fd);
  t.handles.clear();
}

const bool g_reset_hook = (OnMachineSwitch(drop_all), true);

}  // namespace

HANDLE insert_handle(std::shared_ptr<PrinterHandle> h) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  uintptr_t value = t.next;
  t.next += 16;
  t.handles.emplace(value, std::move(h));
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<PrinterHandle> find_handle(HANDLE h) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.handles.find(reinterpret_cast<uintptr_t>(h));
  return it == t.handles.end() ? nullptr : it->second;
}

std::shared_ptr<PrinterHandle> printer_handle(HANDLE h) {
  auto found = find_handle(h);
  if (!found || found->kind == PrinterHandle::Kind::Server) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return found;
}

std::shared_ptr<PrinterHandle> take_handle(HANDLE h) {
  auto& t = table();
  std::lock_guard guard(t.lock);
  auto it = t.handles.find(reinterpret_cast<uintptr_t>(h));
  if (it == t.handles.end()) return nullptr;
  auto found = std::move(it->second);
  t.handles.erase(it);
  return found;
}

std::optional<PrinterRecord> handle_printer(const PrinterHandle& h) {
  auto rec = load_printer(h.printer);
  if (!rec) SetLastError(ERROR_PRINTER_DELETED);
  return rec;
}

}  // namespace winplat::spool
