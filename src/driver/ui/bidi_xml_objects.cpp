// The node, node-list and attribute objects of the reader.
#include "bidi_xml_objects.h"

#include <oleauto.h>

namespace {

// A string property of a node: S_OK or S_FALSE (no value) with the text, which the call frees.
template <class Get>
bool StringOf(Get get, std::u16string* out) {
  // S_FALSE leaves the string null, which becomes an empty text and still counts as success. The
  // length comes from SysStringLen, not from the first NUL.
  BSTR s = nullptr;
  HRESULT hr = get(&s);
  if (FAILED(hr)) return false;
  out->assign(s ? s : u"", s ? SysStringLen(s) : 0);
  SysFreeString(s);
  return true;
}

}  // namespace

bool BidiXmlNodeList::Count(LONG* count) const {
  *count = 0;
  return list_ && SUCCEEDED(list_->get_length(count));
}

bool BidiXmlNodeList::Item(LONG index, BidiXmlNode* node) const {
  IXMLDOMNode* n = nullptr;
  // An index past the end gives S_FALSE and no node, so only S_OK is accepted. On failure the
  // target is emptied and cannot keep the previous item.
  if (!list_ || list_->get_item(index, &n) != S_OK || !n) {
    if (n) n->Release();
    node->Reset(nullptr);
    return false;
  }
  // The reference from get_item passes to the node, which releases it.
  node->Reset(n);
  return true;
}

void BidiXmlNode::Reset(IXMLDOMNode* node) {
  node_.reset(node);
  // The cached child list belongs to the node just replaced.
  children_.reset();
}

bool BidiXmlNode::Name(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_nodeName(s); }, out);
}
bool BidiXmlNode::Text(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_text(s); }, out);
}
bool BidiXmlNode::BaseName(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_baseName(s); }, out);
}
bool BidiXmlNode::TypeString(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_nodeTypeString(s); }, out);
}
bool BidiXmlNode::Prefix(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_prefix(s); }, out);
}
bool BidiXmlNode::Xml(std::u16string* out) const {
  return node_ && StringOf([&](BSTR* s) { return node_->get_xml(s); }, out);
}
bool BidiXmlNode::TypedValue(VARIANT* out) const {
  // Initialised before anything can fail, so the caller may call VariantClear whatever the result.
  VariantInit(out);
  return node_ && SUCCEEDED(node_->get_nodeTypedValue(out));
}
bool BidiXmlNode::DataType(VARIANT* out) const {
  VariantInit(out);
  return node_ && SUCCEEDED(node_->get_dataType(out));
}
bool BidiXmlNode::Value(VARIANT* out) const {
  VariantInit(out);
  return node_ && SUCCEEDED(node_->get_nodeValue(out));
}
bool BidiXmlNode::Type(DOMNodeType* out) const {
  *out = NODE_INVALID;
  return node_ && SUCCEEDED(node_->get_nodeType(out));
}

bool BidiXmlNode::HasChildren() const {
  VARIANT_BOOL has = VARIANT_FALSE;
  return node_ && SUCCEEDED(node_->hasChildNodes(&has)) && has == VARIANT_TRUE;
}

// The list is fetched once and stays owned by this node: the pointer is valid until Reset or the
// node's end, and callers must not delete it. Null means that there is no node or that the fetch
// failed.
BidiXmlNodeList* BidiXmlNode::Children() {
  if (children_) return children_.get();
  IXMLDOMNodeList* list = nullptr;
  if (!node_ || FAILED(node_->get_childNodes(&list)) || !list) return nullptr;
  children_ = std::make_unique<BidiXmlNodeList>(list);
  return children_.get();
}

bool BidiXmlAttributes::Open() {
  IXMLDOMNode* node = owner_.Get();
  // Nodes that cannot have attributes, such as text, give S_FALSE and no map, so Open fails for
  // them. Open must succeed before Count or the readers below return anything.
  return node && node->get_attributes(map_.put()) == S_OK && map_;
}

bool BidiXmlAttributes::Count(LONG* count) const {
  *count = 0;
  return map_ && SUCCEEDED(map_->get_length(count));
}

bool BidiXmlAttributes::Variant(LONG index, std::u16string* name, VARIANT* value) const {
  VariantInit(value);
  IXMLDOMNode* n = nullptr;
  if (!map_ || map_->get_item(index, &n) != S_OK || !n) {
    if (n) n->Release();
    return false;
  }
  // The wrapper takes over the reference and releases it on return, also when reading the name
  // fails.
  BidiXmlNode attribute(n);
  return attribute.Name(name) && attribute.Value(value);
}

// An attribute whose value is no string still returns true, with is_string false and an empty
// value; false means that the attribute could not be read.
bool BidiXmlAttributes::String(LONG index, std::u16string* name, std::u16string* value, bool* is_string) const {
  VARIANT v;
  bool ok = Variant(index, name, &v);
  *is_string = ok && v.vt == VT_BSTR;
  if (*is_string)
    value->assign(v.bstrVal ? v.bstrVal : u"", v.bstrVal ? SysStringLen(v.bstrVal) : 0);
  else
    value->clear();
  // Needed on both outcomes: Variant has initialised v even when it fails, and the text was copied
  // above.
  VariantClear(&v);
  return ok;
}
