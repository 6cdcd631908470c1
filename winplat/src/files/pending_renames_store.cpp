#include "files/pending_renames_store.h"

#include "files/run_table.h"
#include "registry/reg_key.h"

namespace winplat::files {
namespace {

using registry::RegKey;

constexpr const WCHAR* kSessionManager = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const WCHAR* kValueName = u"PendingFileRenameOperations";

}  // namespace

RenamePairs read_pending_renames() {
  RegKey key;
  if (RegKey::open(HKEY_LOCAL_MACHINE, kSessionManager, key, KEY_QUERY_VALUE) != ERROR_SUCCESS) return {};
  // A deletion's target is an empty string inside the list, so the list ends only where the data ends.
  std::vector<std::u16string> strings = key.multi_text(kValueName, EmptyString::kIsItem);
  RenamePairs pairs;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

DWORD write_pending_renames(const RenamePairs& pairs) {
  RegKey key;
  if (LSTATUS st = RegKey::create(HKEY_LOCAL_MACHINE, kSessionManager, key, KEY_QUERY_VALUE | KEY_SET_VALUE))
    return static_cast<DWORD>(st);
  if (pairs.empty()) {
    LSTATUS st = key.remove_value(kValueName);
    return st == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<DWORD>(st);
  }
  std::vector<std::u16string> strings;
  for (const auto& [source, target] : pairs) {
    strings.push_back(source);
    strings.push_back(target);
  }
  return static_cast<DWORD>(key.set_multi_text(kValueName, strings));
}

void with_pending_renames_lock(const std::function<void()>& fn) {
  update_run_table(run_table_path("pending_renames.lock"), [&](std::vector<std::string>&) {
    fn();
    return false;
  });
}

}  // namespace winplat::files
