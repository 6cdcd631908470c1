// VERSIONINFO, compiled to the VS_VERSIONINFO tree: the fixed part (VS_FIXEDFILEINFO) and the
// StringFileInfo / VarFileInfo blocks. Every block is WORD wLength, WORD wValueLength, WORD wType
// (1 text, 0 binary), the key, padding to a DWORD, the value, padding, the children.
#include "script_parser.h"

namespace orbrc {
namespace {

constexpr uint16_t kRtVersion = 16;
constexpr uint32_t kSignature = 0xFEEF04BD, kStrucVersion = 0x00010000;

struct Node {
  std::u16string key;
  bool text = false;
  std::vector<uint8_t> value;    // text: UTF-16 with NUL
  uint16_t value_length = 0;     // characters (text) or bytes (binary)
  std::vector<Node> children;
};

enum Fixed { kFileMS, kFileLS, kProductMS, kProductLS, kFlagsMask, kFlags, kOs, kType, kSubtype, kFixedCount };

// Statements before BEGIN that fill VS_FIXEDFILEINFO.
void parse_fixed(ScriptParser& p, uint32_t (&f)[kFixedCount]) {
  struct Single {
    const char* keyword;
    Fixed field;
  };
  static constexpr Single kSingles[] = {{"FILEFLAGSMASK", kFlagsMask}, {"FILEFLAGS", kFlags}, {"FILEOS", kOs},
                                        {"FILETYPE", kType},           {"FILESUBTYPE", kSubtype}};
  for (;;) {
    bool file = p.accept_keyword("FILEVERSION");
    if (file || p.accept_keyword("PRODUCTVERSION")) {
      uint16_t part[4] = {0, 0, 0, 0};
      for (int i = 0; i < 4; ++i) {
        if (i > 0 && !p.accept(",")) break;
        part[i] = p.word();
      }
      f[file ? kFileMS : kProductMS] = uint32_t(part[0]) << 16 | part[1];
      f[file ? kFileLS : kProductLS] = uint32_t(part[2]) << 16 | part[3];
      continue;
    }
    bool matched = false;
    for (const auto& s : kSingles)
      if (p.accept_keyword(s.keyword)) {
        f[s.field] = p.dword();
        matched = true;
      }
    if (!matched) return;
  }
}

Node parse_value(ScriptParser& p) {
  Node n;
  n.key = p.text();
  std::u16string text;
  Bytes binary;
  while (p.accept(",")) {
    if (p.peek().kind == Tok::kString) {
      n.text = true;
      text += p.text();
    } else {
      Value v = p.expr();
      if (v.is_long)
        binary.u32(static_cast<uint32_t>(v.v));
      else
        binary.u16(static_cast<uint32_t>(v.v));
    }
  }
  if (n.text) {
    Bytes b;
    b.wsz(text);
    n.value = std::move(b.data());
    n.value_length = static_cast<uint16_t>(text.size() + 1);
  } else {
    n.value = std::move(binary.data());
    n.value_length = static_cast<uint16_t>(n.value.size());
  }
  return n;
}

std::vector<Node> parse_children(ScriptParser& p) {
  if (!p.begin_block()) throw CompileError(p.here(), "expected BEGIN in VERSIONINFO");
  std::vector<Node> out;
  while (!p.end_block()) {
    if (p.accept_keyword("BLOCK")) {
      Node n;
      n.key = p.text();
      n.text = true;
      n.children = parse_children(p);
      out.push_back(std::move(n));
    } else if (p.accept_keyword("VALUE")) {
      out.push_back(parse_value(p));
    } else {
      throw CompileError(p.here(), "expected BLOCK or VALUE, found '" + p.peek().text + "'");
    }
  }
  return out;
}

void write_node(Bytes& b, const Node& n) {
  b.align(4);
  size_t start = b.size();
  b.u16(0);  // wLength, patched below
  b.u16(n.value_length);
  b.u16(n.text ? 1 : 0);
  b.wsz(n.key);
  b.align(4);
  b.bytes(n.value);
  for (const auto& c : n.children) write_node(b, c);
  size_t length = b.size() - start;
  if (length > 0xFFFF) throw CompileError("version block '" + std::string(n.key.begin(), n.key.end()) + "' is too large");
  b.patch16(start, static_cast<uint32_t>(length));
}

}  // namespace

void parse_versioninfo(ScriptParser& p, const ResName& name) {
  Location at = p.here();
  uint32_t f[kFixedCount] = {};
  parse_fixed(p, f);
  Node root;
  root.key = u"VS_VERSION_INFO";
  Bytes fixed;
  fixed.u32(kSignature);
  fixed.u32(kStrucVersion);
  for (uint32_t v : f) fixed.u32(v);
  fixed.u32(0);  // dwFileDateMS
  fixed.u32(0);  // dwFileDateLS
  root.value = std::move(fixed.data());
  root.value_length = static_cast<uint16_t>(root.value.size());
  root.children = parse_children(p);
  Bytes b;
  write_node(b, root);
  p.add({ResName{true, kRtVersion, {}}, name, p.current_language(), std::move(b.data()), at});
}

}  // namespace orbrc
