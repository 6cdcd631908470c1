// IXMLDOMNode over one node of a tree, for every interface I derived from it (element, attribute,
// document). The tree is read only: the DOM here is for reading documents, so the methods that change
// a tree, transform it or query it by path answer E_NOTIMPL.
#pragma once
#include "com/dispatch_object.h"
#include "xml/dom_objects.h"
#include "xml/xml_text.h"

namespace winplat::xml {

template <class I>
class NodeImpl : public com::DispatchBase<I> {
 public:
  // What the node is.
  STDMETHODIMP get_nodeName(BSTR* out) override {
    return read("IXMLDOMNode::get_nodeName", out, [&](const NodeRef& r) { return give_string(r.node->name, out); });
  }
  STDMETHODIMP get_nodeValue(VARIANT* out) override {
    return read("IXMLDOMNode::get_nodeValue", out, [&](const NodeRef& r) { return value_of(r, out); });
  }
  STDMETHODIMP get_nodeType(DOMNodeType* out) override {
    return read("IXMLDOMNode::get_nodeType", out, [&](const NodeRef& r) {
      *out = r.node->type;
      return S_OK;
    });
  }
  STDMETHODIMP get_nodeTypeString(BSTR* out) override {
    return read("IXMLDOMNode::get_nodeTypeString", out,
                [&](const NodeRef& r) { return give_string(type_string(r.node->type), out); });
  }
  STDMETHODIMP get_text(BSTR* out) override {
    return read("IXMLDOMNode::get_text", out,
                [&](const NodeRef& r) { return give_string(text_of(*r.tree, *r.node), out); });
  }
  STDMETHODIMP get_specified(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    *out = VARIANT_TRUE;
    return S_OK;
  }
  // Without a schema no node has a data type: the typed value is the value, an element's its text.
  STDMETHODIMP get_nodeTypedValue(VARIANT* out) override {
    return read("IXMLDOMNode::get_nodeTypedValue", out, [&](const NodeRef& r) {
      if (r.node->type == NODE_ELEMENT) return give_string(text_of(*r.tree, *r.node), out);
      return value_of(r, out);
    });
  }
  STDMETHODIMP get_dataType(VARIANT* out) override {
    if (!out) return E_POINTER;
    VariantInit(out);
    out->vt = VT_NULL;
    return S_FALSE;
  }
  STDMETHODIMP get_xml(BSTR* out) override {
    return read("IXMLDOMNode::get_xml", out, [&](const NodeRef& r) { return give_string(markup_of(*r.node), out); });
  }
  STDMETHODIMP get_parsed(VARIANT_BOOL* out) override {
    if (!out) return E_POINTER;
    *out = VARIANT_TRUE;
    return S_OK;
  }
  STDMETHODIMP get_namespaceURI(BSTR* out) override {
    return read("IXMLDOMNode::get_namespaceURI", out,
                [&](const NodeRef& r) { return give_string(namespace_of(*r.node), out); });
  }
  STDMETHODIMP get_prefix(BSTR* out) override {
    return read("IXMLDOMNode::get_prefix", out, [&](const NodeRef& r) { return give_string(prefix_of(name_of(r)), out); });
  }
  STDMETHODIMP get_baseName(BSTR* out) override {
    return read("IXMLDOMNode::get_baseName", out,
                [&](const NodeRef& r) { return give_string(base_name_of(name_of(r)), out); });
  }

  // Where the node is.
  STDMETHODIMP get_parentNode(IXMLDOMNode** out) override {
    return read("IXMLDOMNode::get_parentNode", out, [&](const NodeRef& r) {
      return give_node(r.tree, r.node->type == NODE_ATTRIBUTE ? nullptr : r.node->parent, out);
    });
  }
  STDMETHODIMP get_childNodes(IXMLDOMNodeList** out) override {
    return read("IXMLDOMNode::get_childNodes", out, [&](const NodeRef& r) {
      std::vector<Node*> nodes;
      for (const auto& c : r.node->children) nodes.push_back(c.get());
      *out = new_node_list(r.tree, std::move(nodes));
      return S_OK;
    });
  }
  STDMETHODIMP get_firstChild(IXMLDOMNode** out) override {
    return read("IXMLDOMNode::get_firstChild", out, [&](const NodeRef& r) {
      return give_node(r.tree, r.node->children.empty() ? nullptr : r.node->children.front().get(), out);
    });
  }
  STDMETHODIMP get_lastChild(IXMLDOMNode** out) override {
    return read("IXMLDOMNode::get_lastChild", out, [&](const NodeRef& r) {
      return give_node(r.tree, r.node->children.empty() ? nullptr : r.node->children.back().get(), out);
    });
  }
  STDMETHODIMP get_previousSibling(IXMLDOMNode** out) override {
    return read("IXMLDOMNode::get_previousSibling", out,
                [&](const NodeRef& r) { return give_node(r.tree, sibling(*r.node, -1), out); });
  }
  STDMETHODIMP get_nextSibling(IXMLDOMNode** out) override {
    return read("IXMLDOMNode::get_nextSibling", out,
                [&](const NodeRef& r) { return give_node(r.tree, sibling(*r.node, 1), out); });
  }
  STDMETHODIMP get_attributes(IXMLDOMNamedNodeMap** out) override {
    return read("IXMLDOMNode::get_attributes", out, [&](const NodeRef& r) {
      if (r.node->type != NODE_ELEMENT) {
        *out = nullptr;
        return S_FALSE;
      }
      *out = new_attribute_map(r);
      return S_OK;
    });
  }
  STDMETHODIMP hasChildNodes(VARIANT_BOOL* out) override {
    return read("IXMLDOMNode::hasChildNodes", out, [&](const NodeRef& r) {
      bool has = !r.node->children.empty();
      *out = has ? VARIANT_TRUE : VARIANT_FALSE;
      return has ? S_OK : S_FALSE;
    });
  }

  // Changing, copying, transforming and querying: not offered.
  STDMETHODIMP put_nodeValue(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP insertBefore(IXMLDOMNode*, VARIANT, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP replaceChild(IXMLDOMNode*, IXMLDOMNode*, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP removeChild(IXMLDOMNode*, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP appendChild(IXMLDOMNode*, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP get_ownerDocument(IXMLDOMDocument** out) override { return none(out); }
  STDMETHODIMP cloneNode(VARIANT_BOOL, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP put_text(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP get_definition(IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP put_nodeTypedValue(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP put_dataType(BSTR) override { return E_NOTIMPL; }
  STDMETHODIMP transformNode(IXMLDOMNode*, BSTR* out) override { return none(out); }
  STDMETHODIMP selectNodes(BSTR, IXMLDOMNodeList** out) override { return none(out); }
  STDMETHODIMP selectSingleNode(BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP transformNodeToObject(IXMLDOMNode*, VARIANT) override { return E_NOTIMPL; }

 protected:
  virtual ~NodeImpl() = default;
  // The node this object stands for (a document's changes with every load).
  virtual NodeRef ref() = 0;

  // A method reading the node into `out` (E_POINTER for a null one).
  template <class T, class F>
  HRESULT read(std::string_view name, T* out, F body) {
    if (!out) return E_POINTER;
    clear(out);
    return guarded(name, [&]() -> HRESULT { return body(ref()); });
  }

  template <class T>
  static HRESULT none(T** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }

 private:
  static std::u16string_view name_of(const NodeRef& r) {
    DOMNodeType t = r.node->type;
    return t == NODE_ELEMENT || t == NODE_ATTRIBUTE ? std::u16string_view(r.node->name) : std::u16string_view();
  }
  // Elements and the document have no value (VT_NULL); every other node its text.
  static HRESULT value_of(const NodeRef& r, VARIANT* out) {
    if (r.node->type == NODE_ELEMENT || r.node->type == NODE_DOCUMENT) {
      VariantInit(out);
      out->vt = VT_NULL;
      return S_FALSE;
    }
    return give_string(r.node->value, out);
  }
  static std::u16string type_string(DOMNodeType t) {
    static const char16_t* const kNames[] = {u"",
                                             u"element",
                                             u"attribute",
                                             u"text",
                                             u"cdatasection",
                                             u"entityreference",
                                             u"entity",
                                             u"processinginstruction",
                                             u"comment",
                                             u"document",
                                             u"documenttype",
                                             u"documentfragment",
                                             u"notation"};
    return t >= NODE_ELEMENT && t <= NODE_NOTATION ? kNames[t] : u"";
  }
  static Node* sibling(const Node& n, int step) {
    if (!n.parent || n.type == NODE_ATTRIBUTE) return nullptr;
    const auto& c = n.parent->children;
    for (size_t i = 0; i < c.size(); ++i) {
      if (c[i].get() != &n) continue;
      if (step < 0) return i == 0 ? nullptr : c[i - 1].get();
      return i + 1 < c.size() ? c[i + 1].get() : nullptr;
    }
    return nullptr;
  }
  // The namespace a prefix (or the default one) is bound to by the nearest declaration above; an
  // attribute without a prefix is in no namespace.
  static std::u16string namespace_of(const Node& n) {
    if (n.type != NODE_ELEMENT && n.type != NODE_ATTRIBUTE) return {};
    std::u16string prefix = prefix_of(n.name);
    if (prefix == u"xmlns" || (n.type == NODE_ATTRIBUTE && n.name == u"xmlns"))
      return u"http://www.w3.org/2000/xmlns/";
    if (n.type == NODE_ATTRIBUTE && prefix.empty()) return {};
    std::u16string declaration = prefix.empty() ? std::u16string(u"xmlns") : u"xmlns:" + prefix;
    for (const Node* e = n.type == NODE_ATTRIBUTE ? n.parent : &n; e && e->type == NODE_ELEMENT; e = e->parent)
      for (const auto& a : e->attributes)
        if (a->name == declaration) return a->value;
    return {};
  }

 protected:
  bool answers(REFIID riid) const override { return riid == IID_IXMLDOMNode || riid == iid_of<I>(); }
};

}  // namespace winplat::xml
