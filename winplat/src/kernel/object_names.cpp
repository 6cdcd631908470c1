// Object names: the namespace a name lives in.
#include "kernel/object_names.h"

#include <winplat/kernel_control.h>

#include <string_view>

#include "base/machine.h"
#include "kernel/shared_objects.h"

namespace winplat::kernel::names {
namespace {

std::u16string session_namespace(DWORD session) {
  if (session == 0) return u"Global\\";
  std::string digits = std::to_string(session);
  return u"Session\\" + std::u16string(digits.begin(), digits.end()) + u"\\";
}

// "Session\<n>\": the digits and the backslash after them taken from rest; false when malformed.
bool take_session(std::u16string_view& rest, DWORD& session) {
  size_t digits = 0;
  uint64_t n = 0;
  while (digits < rest.size() && digits < 10 && rest[digits] >= u'0' && rest[digits] <= u'9')
    n = n * 10 + static_cast<uint64_t>(rest[digits++] - u'0');
  if (digits == 0 || digits >= rest.size() || rest[digits] != u'\\' || n > 0xFFFFFFFFu) return false;
  session = static_cast<DWORD>(n);
  rest.remove_prefix(digits + 1);
  return true;
}

}  // namespace

DWORD directory_key(LPCWSTR name, std::u16string& key) {
  key.clear();
  if (!name || !*name) return ERROR_SUCCESS;
  std::u16string_view rest(name);
  if (rest.size() > MAX_PATH) return ERROR_FILENAME_EXCED_RANGE;
  std::u16string space;
  if (rest.starts_with(u"Global\\")) {
    space = u"Global\\";
    rest.remove_prefix(7);
  } else if (rest.starts_with(u"Session\\")) {
    rest.remove_prefix(8);
    DWORD session = 0;
    if (!take_session(rest, session)) return ERROR_PATH_NOT_FOUND;
    space = session_namespace(session);
  } else {
    if (rest.starts_with(u"Local\\")) rest.remove_prefix(6);
    space = session_namespace(machine::identity().session);
  }
  if (rest.find(u'\\') != std::u16string_view::npos) return ERROR_PATH_NOT_FOUND;
  key = space + std::u16string(rest);
  return ERROR_SUCCESS;
}

}  // namespace winplat::kernel::names

namespace winplat {
size_t NamedObjectCount() { return kernel::shared::live_count(); }
}  // namespace winplat
