#include "script_parser.h"

#include <map>
#include <strings.h>

#include "constants.h"
#include "text.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtRcdata = 10, kRtMessageTable = 11, kRtDlgInclude = 17, kRtPlugPlay = 19, kRtVxd = 20,
                   kRtAniCursor = 21, kRtAniIcon = 22, kRtHtml = 23, kRtManifest = 24, kRtDlgInit = 240,
                   kRtFont = 8;

enum class Kind { kDialog, kDialogEx, kVersion, kMenu, kIcon, kBitmap, kData, kUnsupported };

struct TypeKeyword {
  const char* keyword;
  Kind kind;
  uint16_t type;  // for data resources
};

// Resource type keywords. Cursors, accelerator tables, extended menus and toolbars are not compiled.
constexpr TypeKeyword kTypes[] = {
    {"DIALOG", Kind::kDialog, 0},         {"DIALOGEX", Kind::kDialogEx, 0},
    {"VERSIONINFO", Kind::kVersion, 0},   {"MENU", Kind::kMenu, 0},
    {"ICON", Kind::kIcon, 0},             {"BITMAP", Kind::kBitmap, 0},
    {"RCDATA", Kind::kData, kRtRcdata},   {"MESSAGETABLE", Kind::kData, kRtMessageTable},
    {"DLGINCLUDE", Kind::kData, kRtDlgInclude}, {"PLUGPLAY", Kind::kData, kRtPlugPlay},
    {"VXD", Kind::kData, kRtVxd},         {"ANICURSOR", Kind::kData, kRtAniCursor},
    {"ANIICON", Kind::kData, kRtAniIcon}, {"HTML", Kind::kData, kRtHtml},
    {"MANIFEST", Kind::kData, kRtManifest}, {"DLGINIT", Kind::kData, kRtDlgInit},
    {"FONT", Kind::kData, kRtFont},       {"CURSOR", Kind::kUnsupported, 0},
    {"ACCELERATORS", Kind::kUnsupported, 0}, {"MENUEX", Kind::kUnsupported, 0},
    {"TOOLBAR", Kind::kUnsupported, 0},
};

const TypeKeyword* type_keyword(const Token& t) {
  if (t.kind != Tok::kIdent) return nullptr;
  for (const auto& k : kTypes)
    if (strcasecmp(k.keyword, t.text.c_str()) == 0) return &k;
  return nullptr;
}

std::optional<int64_t> ident_value(const Token& t) { return platform_constant(t.text); }

}  // namespace

const Token& ScriptParser::peek(size_t ahead) const {
  static const Token kEnd;
  return pos_ + ahead < toks_.size() ? toks_[pos_ + ahead] : kEnd;
}

Location ScriptParser::here() const {
  if (pos_ < toks_.size()) return toks_[pos_].at;
  return toks_.empty() ? Location{} : toks_.back().at;
}

Token ScriptParser::take() {
  if (at_end()) throw CompileError(here(), "unexpected end of script");
  return toks_[pos_++];
}

bool ScriptParser::accept(const char* s) {
  if (at_end() || !peek().is(s)) return false;
  ++pos_;
  return true;
}

void ScriptParser::expect(const char* s) {
  if (!accept(s)) throw CompileError(here(), std::string("expected '") + s + "', found '" + peek().text + "'");
}

bool ScriptParser::peek_keyword(const char* keyword, size_t ahead) const {
  const Token& t = peek(ahead);
  return t.kind == Tok::kIdent && strcasecmp(t.text.c_str(), keyword) == 0;
}

bool ScriptParser::accept_keyword(const char* keyword) {
  if (!peek_keyword(keyword)) return false;
  ++pos_;
  return true;
}

bool ScriptParser::begin_block() { return accept("{") || accept_keyword("BEGIN"); }
bool ScriptParser::end_block() { return accept("}") || accept_keyword("END"); }

Value ScriptParser::expr() { return parse_expr(toks_, pos_, ident_value); }

std::u16string ScriptParser::text() {
  if (peek().kind != Tok::kString) throw CompileError(here(), "expected a string");
  std::u16string out;
  while (!at_end() && peek().kind == Tok::kString) out += take().wide;
  return out;
}

std::string ScriptParser::narrow_text() {
  if (peek().kind != Tok::kString) throw CompileError(here(), "expected a string");
  std::string out;
  while (!at_end() && peek().kind == Tok::kString) out += take().narrow;
  return out;
}

ResName ScriptParser::name() {
  if (starts_number()) return ResName{true, word(), {}};
  Token t = take();
  if (t.kind == Tok::kIdent) {
    if (auto v = platform_constant(t.text)) return ResName{true, static_cast<uint16_t>(*v), {}};
    return ResName{false, 0, upper(utf8_to_utf16(t.text))};
  }
  if (t.kind == Tok::kString) return ResName{false, 0, upper(t.wide)};
  throw CompileError(t.at, "expected a resource name, found '" + t.text + "'");
}

uint16_t ScriptParser::language() {
  uint16_t primary = word();
  expect(",");
  uint16_t sub = word();
  return static_cast<uint16_t>((sub << 10) | primary);
}

void ScriptParser::skip_memory_options() {
  static const char* kOptions[] = {"PRELOAD", "LOADONCALL", "FIXED", "MOVEABLE", "DISCARDABLE",
                                   "PURE",    "IMPURE",     "SHARED", "NONSHARED"};
  for (bool again = true; again;) {
    again = false;
    for (const char* o : kOptions)
      if (accept_keyword(o)) again = true;
  }
}

void ScriptParser::add(Resource r) {
  for (const auto& e : out_)
    if (e.type == r.type && e.name == r.name && e.lang == r.lang)
      throw CompileError(r.at, "duplicate resource");
  out_.push_back(std::move(r));
}

std::vector<Resource> ScriptParser::parse() {
  while (!at_end()) statement();
  emit_string_bundles(*this);
  return std::move(out_);
}

void ScriptParser::statement() {
  if (accept_keyword("LANGUAGE")) {
    lang_ = language();
    return;
  }
  if (accept_keyword("STRINGTABLE")) return parse_stringtable(*this);
  Location at = here();
  ResName res = name();
  if (at_end()) throw CompileError(at, "resource without a type");
  const TypeKeyword* kw = type_keyword(peek());
  ResName type;
  if (kw) {
    take();
  } else {
    type = name();  // a user-defined type: a number or a name
  }
  skip_memory_options();
  switch (kw ? kw->kind : Kind::kData) {
    case Kind::kDialog: return parse_dialog(*this, res, false);
    case Kind::kDialogEx: return parse_dialog(*this, res, true);
    case Kind::kVersion: return parse_versioninfo(*this, res);
    case Kind::kMenu: return parse_menu(*this, res);
    case Kind::kIcon: return parse_icon(*this, res);
    case Kind::kBitmap: return parse_bitmap(*this, res);
    case Kind::kData: return parse_data(*this, kw ? ResName{true, kw->type, {}} : type, res);
    case Kind::kUnsupported: throw CompileError(at, std::string(kw->keyword) + " resources are not supported");
  }
}

}  // namespace orbrc
