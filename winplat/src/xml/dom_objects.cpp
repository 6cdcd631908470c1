// The element, attribute and plain node objects, node lists and attribute maps.
#include "xml/dom_objects.h"

#include "com/dispatch_object.h"
#include "xml/dom_node.h"

namespace winplat::xml {
namespace {

template <class I>
class TreeNode : public NodeImpl<I> {
 public:
  explicit TreeNode(NodeRef r) : ref_(std::move(r)) {}

 protected:
  NodeRef ref() override { return ref_; }
  NodeRef ref_;
};

Node* attribute_named(const Node& e, std::u16string_view name) {
  for (const auto& a : e.attributes)
    if (a->name == name) return a.get();
  return nullptr;
}

class Element final : public TreeNode<IXMLDOMElement> {
 public:
  using TreeNode::TreeNode;
  STDMETHODIMP get_tagName(BSTR* out) override { return get_nodeName(out); }
  STDMETHODIMP getAttribute(BSTR name, VARIANT* out) override {
    return read("IXMLDOMElement::getAttribute", out, [&](const NodeRef& r) -> HRESULT {
      if (Node* a = attribute_named(*r.node, name ? name : u"")) return give_string(a->value, out);
      VariantInit(out);
      out->vt = VT_NULL;
      return S_FALSE;
    });
  }
  STDMETHODIMP getAttributeNode(BSTR name, IXMLDOMAttribute** out) override {
    return read("IXMLDOMElement::getAttributeNode", out,
                [&](const NodeRef& r) { return give_node(r.tree, attribute_named(*r.node, name ? name : u""), out); });
  }
  STDMETHODIMP getElementsByTagName(BSTR name, IXMLDOMNodeList** out) override {
    return read("IXMLDOMElement::getElementsByTagName", out, [&](const NodeRef& r) {
      std::vector<Node*> found;
      collect_elements(*r.node, name ? name : u"", found);
      *out = new_node_list(r.tree, std::move(found));
      return S_OK;
    });
  }
  STDMETHODIMP setAttribute(BSTR, VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP removeAttribute(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP setAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute** out) override { return none(out); }
  STDMETHODIMP removeAttributeNode(IXMLDOMAttribute*, IXMLDOMAttribute** out) override { return none(out); }
  STDMETHODIMP normalize() override { return E_NOTIMPL; }
};

class Attribute final : public TreeNode<IXMLDOMAttribute> {
 public:
  using TreeNode::TreeNode;
  STDMETHODIMP get_name(BSTR* out) override { return get_nodeName(out); }
  STDMETHODIMP get_value(VARIANT* out) override { return get_nodeValue(out); }
  STDMETHODIMP put_value(VARIANT) override { return E_NOTIMPL; }
};

class PlainNode final : public TreeNode<IXMLDOMNode> {
 public:
  using TreeNode::TreeNode;
};

// A fixed list of nodes with its own cursor for nextNode.
class NodeList final : public com::DispatchObject<IXMLDOMNodeList, IID_IXMLDOMNodeList> {
 public:
  NodeList(std::shared_ptr<Tree> tree, std::vector<Node*> nodes) : tree_(std::move(tree)), nodes_(std::move(nodes)) {}
  STDMETHODIMP get_item(LONG index, IXMLDOMNode** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded("IXMLDOMNodeList::get_item", [&] { return give_node(tree_, at(index), out); });
  }
  STDMETHODIMP get_length(LONG* out) override {
    if (!out) return E_POINTER;
    return guarded("IXMLDOMNodeList::get_length", [&] {
      *out = static_cast<LONG>(nodes_.size());
      return S_OK;
    });
  }
  STDMETHODIMP nextNode(IXMLDOMNode** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded("IXMLDOMNodeList::nextNode", [&] { return give_node(tree_, at(cursor_++), out); });
  }
  STDMETHODIMP reset() override {
    cursor_ = 0;
    return S_OK;
  }
  STDMETHODIMP get__newEnum(IUnknown** out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  Node* at(LONG index) const {
    return index >= 0 && static_cast<size_t>(index) < nodes_.size() ? nodes_[static_cast<size_t>(index)] : nullptr;
  }
  std::shared_ptr<Tree> tree_;
  std::vector<Node*> nodes_;
  LONG cursor_ = 0;
};

class AttributeMap final : public com::DispatchObject<IXMLDOMNamedNodeMap, IID_IXMLDOMNamedNodeMap> {
 public:
  explicit AttributeMap(NodeRef owner) : owner_(std::move(owner)) {}
  STDMETHODIMP getNamedItem(BSTR name, IXMLDOMNode** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded("IXMLDOMNamedNodeMap::getNamedItem",
                   [&] { return give_node(owner_.tree, attribute_named(*owner_.node, name ? name : u""), out); });
  }
  STDMETHODIMP get_item(LONG index, IXMLDOMNode** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded("IXMLDOMNamedNodeMap::get_item", [&] { return give_node(owner_.tree, at(index), out); });
  }
  STDMETHODIMP get_length(LONG* out) override {
    if (!out) return E_POINTER;
    return guarded("IXMLDOMNamedNodeMap::get_length", [&] {
      *out = static_cast<LONG>(owner_.node->attributes.size());
      return S_OK;
    });
  }
  STDMETHODIMP nextNode(IXMLDOMNode** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return guarded("IXMLDOMNamedNodeMap::nextNode", [&] { return give_node(owner_.tree, at(cursor_++), out); });
  }
  STDMETHODIMP reset() override {
    cursor_ = 0;
    return S_OK;
  }
  STDMETHODIMP setNamedItem(IXMLDOMNode*, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP removeNamedItem(BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP getQualifiedItem(BSTR, BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP removeQualifiedItem(BSTR, BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP get__newEnum(IUnknown** out) override { return none(out); }

 private:
  template <class T>
  static HRESULT none(T** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  Node* at(LONG index) const {
    const auto& a = owner_.node->attributes;
    return index >= 0 && static_cast<size_t>(index) < a.size() ? a[static_cast<size_t>(index)].get() : nullptr;
  }
  NodeRef owner_;
  LONG cursor_ = 0;
};

}  // namespace

IXMLDOMNode* new_node_object(NodeRef ref) {
  switch (ref.node->type) {
    case NODE_ELEMENT: return new Element(std::move(ref));
    case NODE_ATTRIBUTE: return new Attribute(std::move(ref));
    default: return new PlainNode(std::move(ref));
  }
}

IXMLDOMNodeList* new_node_list(std::shared_ptr<Tree> tree, std::vector<Node*> nodes) {
  return new NodeList(std::move(tree), std::move(nodes));
}

IXMLDOMNamedNodeMap* new_attribute_map(NodeRef owner) { return new AttributeMap(std::move(owner)); }

void collect_elements(Node& root, std::u16string_view name, std::vector<Node*>& out) {
  for (const auto& c : root.children) {
    if (c->type != NODE_ELEMENT) continue;
    if (name == u"*" || c->name == name) out.push_back(c.get());
    collect_elements(*c, name, out);
  }
}

}  // namespace winplat::xml
