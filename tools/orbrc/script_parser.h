// Reads the statements of a preprocessed resource script. Each kind of resource has its own file
// (strings, dialogs, version information, menus, data and image resources) built on these helpers.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "expr.h"
#include "preprocessor.h"
#include "resource_set.h"

namespace orbrc {

// rc's default language when a script gives none: English (United States).
inline constexpr uint16_t kDefaultLanguage = 0x0409;

class ScriptParser {
 public:
  ScriptParser(std::vector<Token> tokens, Preprocessor& pp) : toks_(std::move(tokens)), pp_(pp) {}
  std::vector<Resource> parse();

  // Token access.
  bool at_end() const { return pos_ >= toks_.size(); }
  const Token& peek(size_t ahead = 0) const;
  Token take();
  bool accept(const char* punct_or_ident);
  void expect(const char* punct_or_ident);
  bool accept_keyword(const char* keyword);  // identifiers compared without case
  bool peek_keyword(const char* keyword, size_t ahead = 0) const;
  bool begin_block();                        // BEGIN or {
  bool end_block();                          // END or }
  Location here() const;

  // Values.
  Value expr();
  uint16_t word() { return static_cast<uint16_t>(expr().v); }
  uint32_t dword() { return static_cast<uint32_t>(expr().v); }
  bool starts_number() const { return starts_expr(toks_, pos_); }
  // One or more adjacent string literals, joined.
  std::u16string text();
  std::string narrow_text();
  // A resource name: a number, a platform constant, or an identifier or string (then upper case).
  ResName name();
  // LANGUAGE primary, sub.
  uint16_t language();
  // Memory options (PRELOAD, DISCARDABLE, ...) carry no meaning on Win32 and are skipped.
  void skip_memory_options();

  Preprocessor& pp() { return pp_; }
  uint16_t current_language() const { return lang_; }
  void add(Resource r);
  uint16_t next_icon_id() { return next_icon_id_++; }
  // String tables by (language, bundle); several STRINGTABLE statements add to one bundle.
  using Bundle = std::array<std::optional<std::u16string>, 16>;
  std::map<std::pair<uint16_t, uint16_t>, Bundle>& string_bundles() { return strings_; }

 private:
  void statement();

  std::vector<Token> toks_;
  size_t pos_ = 0;
  Preprocessor& pp_;
  uint16_t lang_ = kDefaultLanguage;
  uint16_t next_icon_id_ = 1;
  std::vector<Resource> out_;
  std::map<std::pair<uint16_t, uint16_t>, Bundle> strings_;
};

// Kinds of statements.
void parse_stringtable(ScriptParser& p);
// The RT_STRING resources of the collected bundles.
void emit_string_bundles(ScriptParser& p);
void parse_dialog(ScriptParser& p, const ResName& name, bool extended);
void parse_versioninfo(ScriptParser& p, const ResName& name);
void parse_menu(ScriptParser& p, const ResName& name);
void parse_data(ScriptParser& p, const ResName& type, const ResName& name);
void parse_icon(ScriptParser& p, const ResName& name);
void parse_bitmap(ScriptParser& p, const ResName& name);
// BEGIN item, item ... END of a data resource: strings (no terminator added) and WORD or (L) DWORD numbers.
std::vector<uint8_t> parse_raw_data(ScriptParser& p);

}  // namespace orbrc
