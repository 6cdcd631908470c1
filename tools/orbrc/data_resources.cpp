// RCDATA and user-defined resources (inline data or a file), and icons and bitmaps from files.
#include "script_parser.h"
#include "text.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtBitmap = 2, kRtIcon = 3, kRtGroupIcon = 14;
constexpr size_t kBitmapFileHeader = 14;  // BITMAPFILEHEADER: RT_BITMAP keeps the DIB without it

// LANGUAGE, CHARACTERISTICS and VERSION between the header and the data; the language applies.
uint16_t optional_statements(ScriptParser& p) {
  uint16_t lang = p.current_language();
  for (;;) {
    if (p.accept_keyword("LANGUAGE")) {
      lang = p.language();
    } else if (p.accept_keyword("CHARACTERISTICS") || p.accept_keyword("VERSION")) {
      p.dword();
    } else {
      return lang;
    }
  }
}

std::vector<uint8_t> file_bytes(ScriptParser& p) {
  Location at = p.here();
  Token file = p.take();  // one literal: a string on the next line is the next resource's name
  if (file.kind != Tok::kString) throw CompileError(at, "expected a file name");
  return read_binary(p.pp().find_file(file.narrow, at));
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint16_t le16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

}  // namespace

std::vector<uint8_t> parse_raw_data(ScriptParser& p) {
  if (!p.begin_block()) throw CompileError(p.here(), "expected BEGIN");
  Bytes out;
  while (!p.end_block()) {
    if (p.peek().kind == Tok::kString) {
      Token t = p.take();
      if (t.wide_prefix) {
        for (char16_t c : t.wide) out.u16(c);
      } else {
        for (char c : t.narrow) out.u8(static_cast<uint8_t>(c));
      }
    } else {
      Value v = p.expr();
      if (v.is_long)
        out.u32(static_cast<uint32_t>(v.v));
      else
        out.u16(static_cast<uint32_t>(v.v));
    }
    p.accept(",");
  }
  return std::move(out.data());
}

void parse_data(ScriptParser& p, const ResName& type, const ResName& name) {
  Location at = p.here();
  uint16_t lang = optional_statements(p);
  std::vector<uint8_t> data = p.peek().kind == Tok::kString ? file_bytes(p) : parse_raw_data(p);
  p.add({type, name, lang, std::move(data), at});
}

void parse_icon(ScriptParser& p, const ResName& name) {
  Location at = p.here();
  uint16_t lang = optional_statements(p);
  auto ico = file_bytes(p);
  if (ico.size() < 6 || le16(ico, 0) != 0 || le16(ico, 2) != 1) throw CompileError(at, "not an icon file");
  uint16_t count = le16(ico, 4);
  if (ico.size() < 6 + size_t(count) * 16) throw CompileError(at, "icon directory is cut short");
  Bytes group;
  group.u16(0);
  group.u16(1);
  group.u16(count);
  for (uint16_t i = 0; i < count; ++i) {
    size_t e = 6 + size_t(i) * 16;
    uint32_t size = le32(ico, e + 8), offset = le32(ico, e + 12);
    if (offset > ico.size() || size > ico.size() - offset) throw CompileError(at, "icon image out of the file");
    uint16_t id = p.next_icon_id();
    p.add({ResName{true, kRtIcon, {}}, ResName{true, id, {}}, lang,
           std::vector<uint8_t>(ico.begin() + offset, ico.begin() + offset + size), at});
    for (size_t k = 0; k < 4; ++k) group.u8(ico[e + k]);  // width, height, colours, reserved
    group.u16(le16(ico, e + 4));                          // planes
    group.u16(le16(ico, e + 6));                          // bits per pixel
    group.u32(size);
    group.u16(id);
  }
  p.add({ResName{true, kRtGroupIcon, {}}, name, lang, std::move(group.data()), at});
}

void parse_bitmap(ScriptParser& p, const ResName& name) {
  Location at = p.here();
  uint16_t lang = optional_statements(p);
  auto bmp = file_bytes(p);
  if (bmp.size() < kBitmapFileHeader || bmp[0] != 'B' || bmp[1] != 'M') throw CompileError(at, "not a bitmap file");
  bmp.erase(bmp.begin(), bmp.begin() + kBitmapFileHeader);
  p.add({ResName{true, kRtBitmap, {}}, name, lang, std::move(bmp), at});
}

}  // namespace orbrc
