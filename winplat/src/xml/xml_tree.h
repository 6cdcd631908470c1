// A parsed XML document as a tree of nodes, and the parser that builds it over expat. The parser
// takes no document type declaration (so no entity is ever declared or resolved) and no element
// deeper than kMaxDepth; either makes the document malformed.
#pragma once
#include <msxml2.h>

#include "base/utf16.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::xml {

inline constexpr size_t kMaxDepth = 256;

struct Node {
  DOMNodeType type = NODE_INVALID;
  std::u16string name;   // element and attribute names as written (with the prefix), PI targets
  std::u16string value;  // text, CDATA, comment, attribute value, PI data
  Node* parent = nullptr;
  std::vector<std::unique_ptr<Node>> attributes;
  std::vector<std::unique_ptr<Node>> children;
};

struct Tree {
  Tree() {
    document.type = NODE_DOCUMENT;
    document.name = u"#document";
  }
  Node document;
  bool preserve_white_space = false;
};

// Nodes handed out through the interfaces keep their whole tree alive.
struct NodeRef {
  std::shared_ptr<Tree> tree;
  Node* node = nullptr;
};

enum class Encoding { declared, utf8 };

// The tree of `bytes`, or nullptr when they are no well-formed document of ours. `utf8` overrides the
// document's own encoding declaration (text that came in as UTF-16 and was converted).
std::shared_ptr<Tree> parse(std::string_view bytes, Encoding encoding, bool preserve_white_space);

}  // namespace winplat::xml
