#include "files/pending_renames_store.h"

#include "files/run_table.h"
#include "registry/machine_key.h"

namespace winplat::files {
namespace {

using registry::MachineKey;

constexpr const WCHAR* kSessionManager = u"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr const WCHAR* kValueName = u"PendingFileRenameOperations";

// The strings of a REG_MULTI_SZ. A deletion's target is an empty string inside the list, so the list
// ends only where the data ends, not at the first empty string.
std::vector<std::u16string> split_multi_sz(const std::u16string& data) {
  std::u16string body = data;
  if (!body.empty() && body.back() == 0) body.pop_back();  // the list terminator
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start < body.size()) {
    size_t end = body.find(u'\0', start);
    if (end == std::u16string::npos) end = body.size();
    out.push_back(body.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

}  // namespace

RenamePairs read_pending_renames() {
  MachineKey key(kSessionManager, KEY_QUERY_VALUE);
  if (key.status() != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key.get(), kValueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_MULTI_SZ)
    return {};
  std::u16string data((size + 1) / 2, u'\0');
  if (RegQueryValueExW(key.get(), kValueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return {};
  data.resize(size / 2);
  std::vector<std::u16string> strings = split_multi_sz(data);
  RenamePairs pairs;
  for (size_t i = 0; i + 1 < strings.size(); i += 2) pairs.emplace_back(strings[i], strings[i + 1]);
  return pairs;
}

DWORD write_pending_renames(const RenamePairs& pairs) {
  MachineKey key(kSessionManager, KEY_QUERY_VALUE | KEY_SET_VALUE, true);
  if (key.status() != ERROR_SUCCESS) return static_cast<DWORD>(key.status());
  if (pairs.empty()) {
    LSTATUS st = RegDeleteValueW(key.get(), kValueName);
    return st == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : static_cast<DWORD>(st);
  }
  std::u16string data;
  for (const auto& [source, target] : pairs) {
    data += source;
    data += u'\0';
    data += target;
    data += u'\0';
  }
  data += u'\0';
  return static_cast<DWORD>(RegSetValueExW(key.get(), kValueName, 0, REG_MULTI_SZ,
                                           reinterpret_cast<const BYTE*>(data.data()),
                                           static_cast<DWORD>(data.size() * sizeof(char16_t))));
}

void with_pending_renames_lock(const std::function<void()>& fn) {
  update_run_table(run_table_path("pending_renames.lock"), [&](std::vector<std::string>&) {
    fn();
    return false;
  });
}

}  // namespace winplat::files
