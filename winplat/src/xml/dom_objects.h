// The DOM's COM objects over a parsed tree. Each is made with one reference; a failed allocation
// throws std::bad_alloc, which the calling method's edge turns into E_OUTOFMEMORY.
#pragma once
#include <msxml2.h>

#include <string_view>
#include <type_traits>
#include <vector>

#include "base/api_edge.h"
#include "xml/xml_tree.h"

namespace winplat::xml {

// An element gives IXMLDOMElement, an attribute IXMLDOMAttribute, every other node IXMLDOMNode.
IXMLDOMNode* new_node_object(NodeRef ref);
IXMLDOMNodeList* new_node_list(std::shared_ptr<Tree> tree, std::vector<Node*> nodes);
IXMLDOMNamedNodeMap* new_attribute_map(NodeRef owner);

// A method's body behind its fault switch ("IXMLDOMNode::get_text"); no exception leaves it.
template <class F>
HRESULT guarded(std::string_view name, F body) {
  return edge::hresult(name, body);
}

// What an out-parameter holds when a method fails: nothing.
template <class T>
void clear(T* out) {
  if constexpr (std::is_same_v<T, VARIANT>)
    VariantInit(out);
  else
    *out = T{};
}

inline HRESULT give_string(std::u16string_view s, BSTR* out) {
  *out = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

inline HRESULT give_string(std::u16string_view s, VARIANT* out) {
  VariantInit(out);
  BSTR b = SysAllocStringLen(s.data(), static_cast<UINT>(s.size()));
  if (!b) return E_OUTOFMEMORY;
  out->vt = VT_BSTR;
  out->bstrVal = b;
  return S_OK;
}

template <class I>
const IID& iid_of();
template <>
inline const IID& iid_of<IXMLDOMNode>() { return IID_IXMLDOMNode; }
template <>
inline const IID& iid_of<IXMLDOMElement>() { return IID_IXMLDOMElement; }
template <>
inline const IID& iid_of<IXMLDOMAttribute>() { return IID_IXMLDOMAttribute; }
template <>
inline const IID& iid_of<IXMLDOMDocument>() { return IID_IXMLDOMDocument; }

// A node or nothing: S_FALSE and a null pointer when there is none.
template <class I>
HRESULT give_node(const std::shared_ptr<Tree>& tree, Node* node, I** out) {
  *out = nullptr;
  if (!node) return S_FALSE;
  IXMLDOMNode* n = new_node_object(NodeRef{tree, node});
  HRESULT hr = n->QueryInterface(iid_of<I>(), reinterpret_cast<void**>(out));
  n->Release();
  return hr;
}

// Elements of the subtree below `root` named `name` ("*" for all), in document order.
void collect_elements(Node& root, std::u16string_view name, std::vector<Node*>& out);

}  // namespace winplat::xml
