// The items of a module's dialog template, for checks that code and template agree.
#include <winplat/dialog_control.h>

#include "base/api_edge.h"
#include "user/dialog_template.h"

namespace winplat {
namespace {

std::u16string ordinal_text(WORD n) {
  std::u16string s = u"#";
  for (char c : std::to_string(n)) s += static_cast<char16_t>(c);
  return s;
}

// Text wins over an ordinal, and a name with neither gives an empty string. Ordinals 0x80 to 0x85
// index the table, so 0x82 gives Static; another, such as 0x90, comes out in decimal as #144.
std::u16string class_name(const user::TemplateName& n) {
  static const char16_t* const kOrdinals[] = {u"Button", u"Edit", u"Static", u"ListBox", u"ScrollBar", u"ComboBox"};
  if (!n.text.empty() || !n.ordinal) return n.text;
  if (n.ordinal >= 0x80 && n.ordinal <= 0x85) return kOrdinals[n.ordinal - 0x80];
  return ordinal_text(n.ordinal);
}

}  // namespace

std::vector<DialogItem> DialogTemplateItems(HMODULE module, LPCWSTR name) {
  auto bytes = user::dialog_resource(module, name);
  // dialog_resource has already set the last error here, while a failed parse must set its own
  // below.
  if (bytes.empty()) return {};
  auto t = user::parse_dialog_template(bytes);
  if (!t) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return {};
  }
  std::vector<DialogItem> out;
  // An item whose text is an ordinal is reported as, say, #101.
  for (const auto& item : t->items)
    out.push_back({item.id, class_name(item.cls), item.text.ordinal ? ordinal_text(item.text.ordinal) : item.text.text,
                   item.style});
  return out;
}

}  // namespace winplat
