#include "bidi/bidi_values.h"

#include <cstring>
#include <map>
#include <mutex>

#include <winplat/control.h>

#include "base/utf16.h"

namespace winplat::bidi {
namespace {

struct Store {
  std::mutex lock;
  std::map<std::u16string, std::vector<BidiValue>> printers;  // by upper-case printer name
};

Store& store() {
  static auto* s = new Store;
  return *s;
}

std::u16string upper(std::u16string_view s) { return fold_upper(s); }

bool starts_without_case(std::u16string_view s, std::u16string_view head) {
  return s.size() >= head.size() && upper(s.substr(0, head.size())) == upper(head);
}

void forget() { ClearBidiValues(); }
const bool g_reset_on_switch = (OnMachineSwitch(&forget), true);

}  // namespace

std::vector<BidiValue> values_below(std::u16string_view printer, std::u16string_view below) {
  Store& s = store();
  std::lock_guard g(s.lock);
  std::vector<BidiValue> out;
  auto it = s.printers.find(upper(printer));
  if (it == s.printers.end()) return out;
  for (const auto& v : it->second)
    if (starts_without_case(v.schema, below)) out.push_back(v);
  return out;
}

std::optional<BidiValue> value_of(std::u16string_view printer, std::u16string_view schema) {
  Store& s = store();
  std::lock_guard g(s.lock);
  auto it = s.printers.find(upper(printer));
  if (it == s.printers.end()) return std::nullopt;
  for (const auto& v : it->second)
    if (v.schema.size() == schema.size() && starts_without_case(v.schema, schema)) return v;
  return std::nullopt;
}

}  // namespace winplat::bidi

namespace winplat {

void SetBidiValues(const std::u16string& printer, std::vector<BidiValue> values) {
  bidi::Store& s = bidi::store();
  std::lock_guard g(s.lock);
  s.printers[bidi::upper(printer)] = std::move(values);
}

void ClearBidiValues() {
  bidi::Store& s = bidi::store();
  std::lock_guard g(s.lock);
  s.printers.clear();
}

BidiValue BidiInt(std::u16string schema, DWORD type, INT32 value) {
  BidiValue v{std::move(schema), type, std::vector<BYTE>(sizeof value)};
  std::memcpy(v.data.data(), &value, sizeof value);
  return v;
}

BidiValue BidiString(std::u16string schema, DWORD type, std::u16string_view text) {
  BidiValue v{std::move(schema), type, std::vector<BYTE>(text.size() * sizeof(char16_t))};
  if (!text.empty()) std::memcpy(v.data.data(), text.data(), v.data.size());
  return v;
}

}  // namespace winplat
