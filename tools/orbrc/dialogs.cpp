// DIALOG and DIALOGEX, compiled to the DLGTEMPLATE and DLGTEMPLATEEX layouts with their items.
#include <strings.h>

#include "constants.h"
#include "script_parser.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtDialog = 5;
constexpr uint32_t kWsChild = 0x40000000, kWsVisible = 0x10000000, kWsPopup = 0x80000000, kWsBorder = 0x00800000,
                   kWsSysMenu = 0x00080000, kWsCaption = 0x00C00000, kWsGroup = 0x00020000,
                   kWsTabStop = 0x00010000, kDsSetFont = 0x40;
constexpr uint16_t kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84,
                   kComboBox = 0x85;

// How a control statement is written: "text", id, x, y, cx, cy ... (kText); id, x, y, cx, cy ...
// (kNoText); "text", id, class, style, x, y, cx, cy ... (kControl); icon, id, x, y [, cx, cy] ... (kIcon).
enum class Shape { kText, kNoText, kControl, kIcon };

struct ControlKind {
  const char* keyword;
  Shape shape;
  uint16_t class_atom;
  uint32_t style;  // rc's default style, to which WS_CHILD | WS_VISIBLE is always added
};

constexpr ControlKind kControls[] = {
    {"LTEXT", Shape::kText, kStatic, 0x0 | kWsGroup},         // SS_LEFT
    {"RTEXT", Shape::kText, kStatic, 0x2 | kWsGroup},         // SS_RIGHT
    {"CTEXT", Shape::kText, kStatic, 0x1 | kWsGroup},         // SS_CENTER
    {"PUSHBUTTON", Shape::kText, kButton, 0x0 | kWsTabStop},  // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", Shape::kText, kButton, 0x1 | kWsTabStop},
    {"CHECKBOX", Shape::kText, kButton, 0x2 | kWsTabStop},
    {"AUTOCHECKBOX", Shape::kText, kButton, 0x3 | kWsTabStop},
    {"RADIOBUTTON", Shape::kText, kButton, 0x4 | kWsTabStop},
    {"STATE3", Shape::kText, kButton, 0x5 | kWsTabStop},
    {"AUTO3STATE", Shape::kText, kButton, 0x6 | kWsTabStop},
    {"GROUPBOX", Shape::kText, kButton, 0x7},
    {"AUTORADIOBUTTON", Shape::kText, kButton, 0x9 | kWsTabStop},
    {"PUSHBOX", Shape::kText, kButton, 0xA | kWsTabStop},
    {"EDITTEXT", Shape::kNoText, kEdit, 0x0 | kWsBorder | kWsTabStop},  // ES_LEFT
    {"COMBOBOX", Shape::kNoText, kComboBox, 0x1 | kWsTabStop},         // CBS_SIMPLE
    {"LISTBOX", Shape::kNoText, kListBox, 0x1 | kWsBorder},            // LBS_NOTIFY
    {"SCROLLBAR", Shape::kNoText, kScrollBar, 0x0},                    // SBS_HORZ
    {"ICON", Shape::kIcon, kStatic, 0x3},                              // SS_ICON
    {"CONTROL", Shape::kControl, 0, 0},
};

struct ClassAtom {
  const char* name;
  uint16_t atom;
};
constexpr ClassAtom kClassAtoms[] = {{"BUTTON", kButton},       {"EDIT", kEdit},          {"STATIC", kStatic},
                                     {"LISTBOX", kListBox},     {"SCROLLBAR", kScrollBar}, {"COMBOBOX", kComboBox}};

struct Control {
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  uint32_t id = 0;
  ResName cls, text;
  std::vector<uint8_t> extra;
};

struct Dialog {
  bool extended = false;
  uint32_t help_id = 0, ex_style = 0, style = 0;
  int16_t x = 0, y = 0, cx = 0, cy = 0;
  std::optional<ResName> menu, cls;
  std::u16string caption;
  bool has_font = false;
  uint16_t point_size = 0, weight = 0;
  uint8_t italic = 0, charset = 1;  // DEFAULT_CHARSET
  std::u16string typeface;
  std::vector<Control> controls;
};

int16_t coord(ScriptParser& p) { return static_cast<int16_t>(p.expr().v); }

ResName class_name(ScriptParser& p) {
  Location at = p.here();
  std::u16string name;
  if (p.peek().kind == Tok::kString) {
    name = p.text();
  } else if (p.peek().kind == Tok::kIdent) {
    for (char c : p.take().text) name += static_cast<char16_t>(c);
  } else {
    return ResName{true, p.word(), {}};
  }
  for (const auto& a : kClassAtoms) {
    std::string ascii(name.begin(), name.end());
    if (strcasecmp(a.name, ascii.c_str()) == 0) return ResName{true, a.atom, {}};
  }
  if (name.empty()) throw CompileError(at, "empty class name");
  return ResName{false, 0, name};
}

// A control's text: a string, or a resource id / name (icons).
ResName control_text(ScriptParser& p) {
  if (p.peek().kind == Tok::kString) return ResName{false, 0, p.text()};
  return p.name();
}

// The optional tail [, style [, exstyle [, helpid]]] (style only where the shape allows it).
void optional_tail(ScriptParser& p, Control& c, uint32_t base_style, bool with_style, bool extended) {
  c.style = base_style;
  if (with_style && p.accept(",")) c.style = p.expr().apply(base_style);
  if (p.accept(",")) c.ex_style = p.expr().apply(0);
  if (extended && p.accept(",")) c.help_id = p.dword();
}

Control parse_control(ScriptParser& p, const ControlKind& kind, bool extended) {
  Control c;
  uint32_t base = kind.style | kWsChild | kWsVisible;
  c.cls = ResName{true, kind.class_atom, {}};
  c.text = ResName{false, 0, {}};  // controls without text get an empty title
  if (kind.shape != Shape::kNoText) {
    c.text = control_text(p);
    p.expect(",");
  }
  c.id = p.dword();
  p.expect(",");
  if (kind.shape == Shape::kControl) {
    c.cls = class_name(p);
    p.expect(",");
    base = p.expr().apply(kWsChild | kWsVisible);
    p.expect(",");
  }
  c.x = coord(p);
  p.expect(",");
  c.y = coord(p);
  if (kind.shape == Shape::kIcon) {
    if (p.accept(",")) {
      c.cx = coord(p);
      p.expect(",");
      c.cy = coord(p);
    }
    optional_tail(p, c, base, true, extended);
  } else {
    p.expect(",");
    c.cx = coord(p);
    p.expect(",");
    c.cy = coord(p);
    optional_tail(p, c, base, kind.shape != Shape::kControl, extended);
  }
  if (extended && (p.peek().is("{") || p.peek_keyword("BEGIN"))) c.extra = parse_raw_data(p);
  return c;
}

// STYLE, EXSTYLE, CAPTION, FONT, MENU, CLASS, LANGUAGE, CHARACTERISTICS and VERSION, in any order.
uint16_t parse_options(ScriptParser& p, Dialog& d, bool& style_given, Value& style) {
  uint16_t lang = p.current_language();
  for (;;) {
    if (p.accept_keyword("STYLE")) {
      style = p.expr();
      style_given = true;
    } else if (p.accept_keyword("EXSTYLE")) {
      d.ex_style = p.expr().apply(0);
    } else if (p.accept_keyword("CAPTION")) {
      d.caption = p.text();
    } else if (p.accept_keyword("FONT")) {
      d.has_font = true;
      d.point_size = p.word();
      p.expect(",");
      d.typeface = p.text();
      if (d.extended && p.accept(",")) d.weight = p.word();
      if (d.extended && p.accept(",")) d.italic = static_cast<uint8_t>(p.word());
      if (d.extended && p.accept(",")) d.charset = static_cast<uint8_t>(p.word());
    } else if (p.accept_keyword("MENU")) {
      d.menu = p.name();
    } else if (p.accept_keyword("CLASS")) {
      d.cls = class_name(p);
    } else if (p.accept_keyword("LANGUAGE")) {
      lang = p.language();
    } else if (p.accept_keyword("CHARACTERISTICS") || p.accept_keyword("VERSION")) {
      p.dword();
    } else {
      return lang;
    }
  }
}

void write_optional_name(Bytes& b, const std::optional<ResName>& n) {
  if (n)
    b.sz_or_ord(*n);
  else
    b.u16(0);
}

std::vector<uint8_t> write_dialog(const Dialog& d) {
  Bytes b;
  if (d.extended) {
    b.u16(1);       // dlgVer
    b.u16(0xFFFF);  // signature
    b.u32(d.help_id);
    b.u32(d.ex_style);
    b.u32(d.style);
  } else {
    b.u32(d.style);
    b.u32(d.ex_style);
  }
  b.u16(static_cast<uint32_t>(d.controls.size()));
  for (int16_t v : {d.x, d.y, d.cx, d.cy}) b.u16(static_cast<uint16_t>(v));
  write_optional_name(b, d.menu);
  write_optional_name(b, d.cls);
  b.wsz(d.caption);
  if (d.style & kDsSetFont) {
    b.u16(d.point_size);
    if (d.extended) {
      b.u16(d.weight);
      b.u8(d.italic);
      b.u8(d.charset);
    }
    b.wsz(d.typeface);
  }
  for (const auto& c : d.controls) {
    b.align(4);
    if (d.extended) {
      b.u32(c.help_id);
      b.u32(c.ex_style);
      b.u32(c.style);
    } else {
      b.u32(c.style);
      b.u32(c.ex_style);
    }
    for (int16_t v : {c.x, c.y, c.cx, c.cy}) b.u16(static_cast<uint16_t>(v));
    if (d.extended)
      b.u32(c.id);
    else
      b.u16(c.id);
    b.sz_or_ord(c.cls);
    b.sz_or_ord(c.text);
    b.u16(static_cast<uint32_t>(c.extra.size()));
    b.bytes(c.extra);
  }
  return std::move(b.data());
}

}  // namespace

void parse_dialog(ScriptParser& p, const ResName& name, bool extended) {
  Location at = p.here();
  Dialog d;
  d.extended = extended;
  d.x = coord(p);
  p.expect(",");
  d.y = coord(p);
  p.expect(",");
  d.cx = coord(p);
  p.expect(",");
  d.cy = coord(p);
  if (extended && p.accept(",")) d.help_id = p.dword();
  bool style_given = false;
  Value style;
  uint16_t lang = parse_options(p, d, style_given, style);
  // Without STYLE rc gives a popup with border and system menu, and a caption bar when CAPTION is set.
  uint32_t base = style_given ? 0 : kWsPopup | kWsBorder | kWsSysMenu | (d.caption.empty() ? 0 : kWsCaption);
  d.style = style.apply(base) | (d.has_font ? kDsSetFont : 0);
  if (!p.begin_block()) throw CompileError(p.here(), "expected BEGIN in dialog");
  while (!p.end_block()) {
    Location cat = p.here();
    const ControlKind* kind = nullptr;
    for (const auto& k : kControls)
      if (p.peek_keyword(k.keyword)) kind = &k;
    if (!kind) throw CompileError(cat, "unknown control '" + p.peek().text + "'");
    p.take();
    d.controls.push_back(parse_control(p, *kind, extended));
  }
  p.add({ResName{true, kRtDialog, {}}, name, lang, write_dialog(d), at});
}

}  // namespace orbrc
