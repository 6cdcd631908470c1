// What the DOM reads out of a tree: the text of a node and its markup.
#pragma once
#include <string>

#include "xml/xml_tree.h"

namespace winplat::xml {

// The text of the node and its descendants; an element's and a document's without the blanks at
// either end unless the document preserves white space.
std::u16string text_of(const Tree& tree, const Node& node);

// The node written out as markup.
std::u16string markup_of(const Node& node);

// The name's parts around the first ':'.
std::u16string prefix_of(std::u16string_view name);
std::u16string base_name_of(std::u16string_view name);

}  // namespace winplat::xml
