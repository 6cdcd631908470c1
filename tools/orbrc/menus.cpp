// MENU, compiled to the MENUITEMTEMPLATE layout: a 4-byte header, then items; a popup holds its items
// right after its text, and the last item of each level carries MF_END. (MENUEX is not supported.)
#include "script_parser.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtMenu = 4;
constexpr uint16_t kMfPopup = 0x10, kMfEnd = 0x80;

struct Option {
  const char* keyword;
  uint16_t flag;
};
constexpr Option kOptions[] = {{"GRAYED", 0x1},       {"INACTIVE", 0x2},  {"CHECKED", 0x8},
                               {"MENUBARBREAK", 0x20}, {"MENUBREAK", 0x40}, {"HELP", 0x4000}};

struct Item {
  bool popup = false;
  uint16_t flags = 0, id = 0;
  std::u16string text;
  std::vector<Item> children;
};

uint16_t options(ScriptParser& p) {
  uint16_t flags = 0;
  for (;;) {
    p.accept(",");
    bool matched = false;
    for (const auto& o : kOptions)
      if (p.accept_keyword(o.keyword)) {
        flags |= o.flag;
        matched = true;
      }
    if (!matched) return flags;
  }
}

std::vector<Item> parse_items(ScriptParser& p) {
  if (!p.begin_block()) throw CompileError(p.here(), "expected BEGIN in MENU");
  std::vector<Item> out;
  while (!p.end_block()) {
    Item it;
    if (p.accept_keyword("POPUP")) {
      it.popup = true;
      it.text = p.text();
      it.flags = options(p) | kMfPopup;
      it.children = parse_items(p);
    } else if (p.accept_keyword("MENUITEM")) {
      if (!p.accept_keyword("SEPARATOR")) {
        it.text = p.text();
        p.expect(",");
        it.id = p.word();
        it.flags = options(p);
      }
    } else {
      throw CompileError(p.here(), "expected POPUP or MENUITEM, found '" + p.peek().text + "'");
    }
    out.push_back(std::move(it));
  }
  return out;
}

void write_items(Bytes& b, const std::vector<Item>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Item& it = items[i];
    b.u16(it.flags | (i + 1 == items.size() ? kMfEnd : 0));
    if (!it.popup) b.u16(it.id);
    b.wsz(it.text);
    if (it.popup) write_items(b, it.children);
  }
}

}  // namespace

void parse_menu(ScriptParser& p, const ResName& name) {
  Location at = p.here();
  uint16_t lang = p.current_language();
  if (p.accept_keyword("LANGUAGE")) lang = p.language();
  auto items = parse_items(p);
  Bytes b;
  b.u16(0);  // versionNumber
  b.u16(0);  // offset
  write_items(b, items);
  p.add({ResName{true, kRtMenu, {}}, name, lang, std::move(b.data()), at});
}

}  // namespace orbrc
