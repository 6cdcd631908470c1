// The tree builder over expat's callbacks.
#include <expat.h>

#include <algorithm>

#include "xml/xml_tree.h"

namespace winplat::xml {
namespace {

struct Builder {
  XML_Parser parser = nullptr;
  std::shared_ptr<Tree> tree = std::make_shared<Tree>();
  Node* current = &tree->document;
  size_t depth = 0;
  bool in_cdata = false;
  bool refused = false;

  void refuse() {
    refused = true;
    XML_StopParser(parser, XML_FALSE);
  }
  Node* add_child(DOMNodeType type, std::u16string name, std::u16string value) {
    auto n = std::make_unique<Node>();
    n->type = type;
    n->name = std::move(name);
    n->value = std::move(value);
    n->parent = current;
    current->children.push_back(std::move(n));
    return current->children.back().get();
  }
};

Builder& of(void* data) { return *static_cast<Builder*>(data); }

bool white_space_only(std::u16string_view s) {
  return std::all_of(s.begin(), s.end(), [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// Without preserved white space, text nodes of nothing but blanks are left out, as the DOM does.
void drop_blank_text(Node& element) {
  auto& c = element.children;
  c.erase(std::remove_if(c.begin(), c.end(),
                         [](const auto& n) { return n->type == NODE_TEXT && white_space_only(n->value); }),
          c.end());
}

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  Builder& b = of(data);
  if (b.refused) return;
  if (++b.depth > kMaxDepth) return b.refuse();
  Node* e = b.add_child(NODE_ELEMENT, from_utf8(name), {});
  for (size_t i = 0; atts[i]; i += 2) {
    auto a = std::make_unique<Node>();
    a->type = NODE_ATTRIBUTE;
    a->name = from_utf8(atts[i]);
    a->value = from_utf8(atts[i + 1]);
    a->parent = e;
    e->attributes.push_back(std::move(a));
  }
  b.current = e;
}

void XMLCALL on_end(void* data, const XML_Char*) {
  Builder& b = of(data);
  if (b.refused) return;
  if (!b.tree->preserve_white_space) drop_blank_text(*b.current);
  b.current = b.current->parent;
  --b.depth;
}

void XMLCALL on_text(void* data, const XML_Char* s, int len) {
  Builder& b = of(data);
  if (b.refused || b.current == &b.tree->document) return;
  std::u16string text = from_utf8(std::string_view(s, static_cast<size_t>(len)));
  DOMNodeType type = b.in_cdata ? NODE_CDATA_SECTION : NODE_TEXT;
  auto& c = b.current->children;
  if (!c.empty() && c.back()->type == type)
    c.back()->value += text;
  else
    b.add_child(type, type == NODE_TEXT ? u"#text" : u"#cdata-section", std::move(text));
}

void XMLCALL on_cdata_start(void* data) {
  Builder& b = of(data);
  if (b.refused) return;
  b.in_cdata = true;
  b.add_child(NODE_CDATA_SECTION, u"#cdata-section", {});
}

void XMLCALL on_cdata_end(void* data) { of(data).in_cdata = false; }

void XMLCALL on_comment(void* data, const XML_Char* s) {
  Builder& b = of(data);
  if (!b.refused) b.add_child(NODE_COMMENT, u"#comment", from_utf8(s));
}

void XMLCALL on_pi(void* data, const XML_Char* target, const XML_Char* s) {
  Builder& b = of(data);
  if (!b.refused) b.add_child(NODE_PROCESSING_INSTRUCTION, from_utf8(target), from_utf8(s));
}

// A document type declaration could declare entities or name an external subset: none is taken.
void XMLCALL on_doctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) { of(data).refuse(); }

int XMLCALL on_external_entity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  return XML_STATUS_ERROR;
}

void XMLCALL on_entity_decl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*, const XML_Char*,
                            const XML_Char*, const XML_Char*) {
  of(data).refuse();
}

struct ParserDeleter {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

}  // namespace

std::shared_ptr<Tree> parse(std::string_view bytes, Encoding encoding, bool preserve_white_space) {
  std::unique_ptr<XML_ParserStruct, ParserDeleter> parser(
      XML_ParserCreate(encoding == Encoding::utf8 ? "UTF-8" : nullptr));
  if (!parser) throw std::bad_alloc();
  Builder b;
  b.parser = parser.get();
  b.tree->preserve_white_space = preserve_white_space;
  XML_Parser p = parser.get();
  XML_SetUserData(p, &b);
  XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
  XML_SetElementHandler(p, on_start, on_end);
  XML_SetCharacterDataHandler(p, on_text);
  XML_SetCdataSectionHandler(p, on_cdata_start, on_cdata_end);
  XML_SetCommentHandler(p, on_comment);
  XML_SetProcessingInstructionHandler(p, on_pi);
  XML_SetStartDoctypeDeclHandler(p, on_doctype);
  XML_SetEntityDeclHandler(p, on_entity_decl);
  XML_SetExternalEntityRefHandler(p, on_external_entity);
  // Fed in pieces so that a length beyond int is no problem.
  constexpr size_t kPiece = 1 << 20;
  size_t at = 0;
  do {
    size_t n = std::min(kPiece, bytes.size() - at);
    bool last = at + n == bytes.size();
    if (XML_Parse(p, bytes.data() + at, static_cast<int>(n), last ? XML_TRUE : XML_FALSE) != XML_STATUS_OK ||
        b.refused)
      return nullptr;
    at += n;
  } while (at < bytes.size());
  bool has_root = std::any_of(b.tree->document.children.begin(), b.tree->document.children.end(),
                              [](const auto& n) { return n->type == NODE_ELEMENT; });
  return has_root ? b.tree : nullptr;
}

}  // namespace winplat::xml
