// STRINGTABLE: strings go into bundles of 16 (bundle id / 16 + 1), stored as Windows RT_STRING
// resources: 16 times a WORD length and that many UTF-16 units, no terminators.
#include "script_parser.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtString = 6;

}  // namespace

void parse_stringtable(ScriptParser& p) {
  p.skip_memory_options();
  uint16_t lang = p.current_language();
  for (;;) {
    if (p.accept_keyword("LANGUAGE")) {
      lang = p.language();
    } else if (p.accept_keyword("CHARACTERISTICS") || p.accept_keyword("VERSION")) {
      p.dword();
    } else {
      break;
    }
  }
  if (!p.begin_block()) throw CompileError(p.here(), "expected BEGIN after STRINGTABLE");
  while (!p.end_block()) {
    Location at = p.here();
    uint16_t id = p.word();
    p.accept(",");
    std::u16string text = p.text();
    auto& slot = p.string_bundles()[{lang, static_cast<uint16_t>((id >> 4) + 1)}][id & 15];
    if (slot) throw CompileError(at, "string " + std::to_string(id) + " defined twice");
    slot = std::move(text);
  }
}

void emit_string_bundles(ScriptParser& p) {
  for (const auto& [key, bundle] : p.string_bundles()) {
    Bytes b;
    for (const auto& s : bundle) {
      b.u16(s ? static_cast<uint32_t>(s->size()) : 0);
      if (s)
        for (char16_t c : *s) b.u16(c);
    }
    p.add({ResName{true, kRtString, {}}, ResName{true, key.second, {}}, key.first, std::move(b.data()), {}});
  }
}

}  // namespace orbrc
