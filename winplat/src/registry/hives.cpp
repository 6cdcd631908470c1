#include "registry/hives.h"

#include "base/machine.h"
#include "base/utf16.h"
#include "registry/rights.h"

namespace winplat::registry {
namespace {

struct Predefined {
  HKEY key;
  std::vector<std::u16string> path;  // empty second part for HKCU: the account's SID goes there
};

const std::vector<Predefined>& predefined_keys() {
  static const auto* table = new std::vector<Predefined>{
      {HKEY_LOCAL_MACHINE, {u"MACHINE"}},
      {HKEY_USERS, {u"USER"}},
      {HKEY_CURRENT_USER, {u"USER", u""}},
      {HKEY_CLASSES_ROOT, {u"MACHINE", u"SOFTWARE", u"Classes"}},
      {HKEY_CURRENT_CONFIG, {u"MACHINE", u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"}},
  };
  return *table;
}

}  // namespace

bool is_predefined(HKEY key) {
  auto v = reinterpret_cast<ULONG_PTR>(key);
  return v >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT) && v <= reinterpret_cast<ULONG_PTR>(HKEY_CURRENT_CONFIG);
}

OpenKey open_predefined(Store& store, HKEY key) {
  for (const auto& entry : predefined_keys()) {
    if (entry.key != key) continue;
    OpenKey open;
    open.path = entry.path;
    if (key == HKEY_CURRENT_USER) open.path[1] = from_utf8(machine::user_sid(machine::effective_identity().user));
    open.id = store.root(open.path[0]);
    for (size_t i = 1; i < open.path.size(); ++i) {
      auto child = store.find_child(open.id, open.path[i]);
      if (!child) fail(ERROR_FILE_NOT_FOUND);
      open.id = *child;
    }
    open.granted = grant(open.path, MAXIMUM_ALLOWED);
    return open;
  }
  fail(ERROR_INVALID_HANDLE);
}

}  // namespace winplat::registry
