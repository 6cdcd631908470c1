// UTF-8 and UTF-16, node text and markup.
#include "xml/xml_text.h"


namespace winplat::xml {
namespace {

void append_text(const Node& node, std::u16string& out) {
  if (node.type == NODE_TEXT || node.type == NODE_CDATA_SECTION) out += node.value;
  for (const auto& c : node.children)
    if (c->type == NODE_ELEMENT || c->type == NODE_TEXT || c->type == NODE_CDATA_SECTION) append_text(*c, out);
}

bool blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string trimmed(std::u16string s) {
  size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

void escape(std::u16string_view s, bool attribute, std::u16string& out) {
  for (char16_t c : s) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += attribute ? u"&quot;" : u"\""; break;
      default: out += c;
    }
  }
}

void write(const Node& n, std::u16string& out) {
  switch (n.type) {
    case NODE_ELEMENT:
      out += u'<';
      out += n.name;
      for (const auto& a : n.attributes) {
        out += u' ';
        write(*a, out);
      }
      if (n.children.empty()) {
        out += u"/>";
        return;
      }
      out += u'>';
      for (const auto& c : n.children) write(*c, out);
      out += u"</";
      out += n.name;
      out += u'>';
      return;
    case NODE_ATTRIBUTE:
      out += n.name;
      out += u"=\"";
      escape(n.value, true, out);
      out += u'"';
      return;
    case NODE_TEXT: escape(n.value, false, out); return;
    case NODE_CDATA_SECTION: out += u"<![CDATA[" + n.value + u"]]>"; return;
    case NODE_COMMENT: out += u"<!--" + n.value + u"-->"; return;
    case NODE_PROCESSING_INSTRUCTION:
      out += u"<?" + n.name;
      if (!n.value.empty()) out += u" " + n.value;
      out += u"?>";
      return;
    default:
      for (const auto& c : n.children) {
        write(*c, out);
        out += u"\r\n";
      }
  }
}

}  // namespace

std::u16string text_of(const Tree& tree, const Node& node) {
  if (node.type != NODE_ELEMENT && node.type != NODE_DOCUMENT) return node.value;
  std::u16string out;
  append_text(node, out);
  return tree.preserve_white_space ? out : trimmed(std::move(out));
}

std::u16string markup_of(const Node& node) {
  std::u16string out;
  write(node, out);
  return out;
}

std::u16string prefix_of(std::u16string_view name) {
  size_t colon = name.find(u':');
  return colon == std::u16string_view::npos ? std::u16string() : std::u16string(name.substr(0, colon));
}

std::u16string base_name_of(std::u16string_view name) {
  size_t colon = name.find(u':');
  return std::u16string(colon == std::u16string_view::npos ? name : name.substr(colon + 1));
}

}  // namespace winplat::xml
