#include "spool/printer_rename.h"

#include "base/utf16.h"
#include "registry/reg_key.h"
#include "spool/change_log.h"
#include "spool/job_store.h"
#include "spool/printer_handles.h"
#include "spool/spool_names.h"

namespace winplat::spool {
namespace {

using registry::RegKey;

constexpr int kMaxHops = 8;

std::u16string renamed_key() { return std::u16string(kPrintKey) + u"\\Renamed Printers"; }

LSTATUS copy_tree(const RegKey& from, const RegKey& to) {
  for (const auto& name : from.value_names()) {
    auto v = from.value(name);
    if (!v) continue;
    if (LSTATUS rc = to.set(name, v->type, v->data.data(), v->data.size()); rc != ERROR_SUCCESS) return rc;
  }
  for (const auto& sub : from.subkeys()) {
    RegKey child_from, child_to;
    if (LSTATUS rc = RegKey::open(from.get(), sub, child_from); rc != ERROR_SUCCESS) return rc;
    if (LSTATUS rc = RegKey::create(to.get(), sub, child_to); rc != ERROR_SUCCESS) return rc;
    if (LSTATUS rc = copy_tree(child_from, child_to); rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

std::optional<std::u16string> renamed_to(std::u16string_view name) {
  auto key = RegKey::open(HKEY_LOCAL_MACHINE, renamed_key());
  if (!key) return std::nullopt;
  return key->find_text(name);
}

}  // namespace

LSTATUS rename_printer(std::u16string_view old_name, const PrinterRecord& rec) {
  bool same_key = equal_nocase(old_name, rec.name);
  if (!same_key) {
    RegKey from, to;
    if (LSTATUS rc = RegKey::open(HKEY_LOCAL_MACHINE, printer_key_path(old_name), from); rc != ERROR_SUCCESS) return rc;
    if (LSTATUS rc = RegKey::create(HKEY_LOCAL_MACHINE, printer_key_path(rec.name), to); rc != ERROR_SUCCESS) return rc;
    if (LSTATUS rc = copy_tree(from, to); rc != ERROR_SUCCESS) return rc;
  }
  if (LSTATUS rc = save_printer(rec); rc != ERROR_SUCCESS) return rc;
  for (const auto& job : jobs::list(old_name)) jobs::update(job.id, [&](JobRecord& j) { j.printer = rec.name; });
  if (same_key) return ERROR_SUCCESS;
  if (LSTATUS rc = remove_printer(old_name); rc != ERROR_SUCCESS) return rc;
  RegKey renamed;
  if (RegKey::create(HKEY_LOCAL_MACHINE, renamed_key(), renamed) == ERROR_SUCCESS) {
    renamed.set_text(old_name, rec.name);
    renamed.remove_value(rec.name);
  }
  return ERROR_SUCCESS;
}

void forget_rename(std::u16string_view name) {
  RegKey renamed;
  if (RegKey::open(HKEY_LOCAL_MACHINE, renamed_key(), renamed, KEY_ALL_ACCESS) == ERROR_SUCCESS)
    renamed.remove_value(name);
}

void follow_rename(PrinterHandle& h) {
  uint64_t renames = changes::renames();
  if (h.printer.empty() || renames == h.renames_seen) return;
  h.renames_seen = renames;
  if (printer_exists(h.printer)) return;
  std::u16string name = h.printer;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    auto next = renamed_to(name);
    if (!next) return;
    name = *next;
    if (auto rec = load_printer(name)) {
      h.printer = rec->name;
      return;
    }
  }
}

}  // namespace winplat::spool
