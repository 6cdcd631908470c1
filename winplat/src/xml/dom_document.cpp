// The DOMDocument30 class: a document that loads from a string or a file of the machine, read
// synchronously whatever `async` says. A load that fails leaves an empty document.
#include <windows.h>

#include <new>

#include "com/class_table.h"
#include "com/dispatch_object.h"
#include "xml/dom_node.h"

namespace winplat::xml {
namespace {

constexpr DWORD kMaxFileBytes = 64u << 20;

// The bytes of a file on the machine's drives, or nothing.
bool read_file(const char16_t* path, std::string& bytes) {
  HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD high = 0;
  DWORD size = GetFileSize(h, &high);
  bool ok = size != INVALID_FILE_SIZE && high == 0 && size <= kMaxFileBytes;
  if (ok) {
    bytes.resize(size);
    DWORD got = 0;
    ok = ReadFile(h, bytes.data(), size, &got, nullptr) && got == size;
  }
  CloseHandle(h);
  return ok;
}

class Document final : public NodeImpl<IXMLDOMDocument> {
 public:
  Document() : tree_(std::make_shared<Tree>()) {}

  STDMETHODIMP get_documentElement(IXMLDOMElement** out) override {
    return read("IXMLDOMDocument::get_documentElement", out, [&](const NodeRef& r) {
      Node* root = nullptr;
      for (const auto& c : r.node->children)
        if (c->type == NODE_ELEMENT) root = c.get();
      return give_node(r.tree, root, out);
    });
  }
  STDMETHODIMP getElementsByTagName(BSTR name, IXMLDOMNodeList** out) override {
    return read("IXMLDOMDocument::getElementsByTagName", out, [&](const NodeRef& r) {
      std::vector<Node*> found;
      collect_elements(*r.node, name ? name : u"", found);
      *out = new_node_list(r.tree, std::move(found));
      return S_OK;
    });
  }
  STDMETHODIMP load(VARIANT source, VARIANT_BOOL* ok) override {
    return loaded(ok, guarded("IXMLDOMDocument::load", [&]() -> HRESULT {
      std::string bytes;
      if (source.vt != VT_BSTR || !source.bstrVal) return E_INVALIDARG;
      if (!read_file(source.bstrVal, bytes)) return S_FALSE;
      url_.assign(source.bstrVal, SysStringLen(source.bstrVal));
      return take(parse(bytes, Encoding::declared, preserve_));
    }));
  }
  STDMETHODIMP loadXML(BSTR text, VARIANT_BOOL* ok) override {
    return loaded(ok, guarded("IXMLDOMDocument::loadXML", [&]() -> HRESULT {
      std::u16string_view s = text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
      url_.clear();
      return take(parse(to_utf8(s), Encoding::utf8, preserve_));
    }));
  }
  STDMETHODIMP get_readyState(LONG* out) override {
    if (!out) return E_POINTER;
    *out = 4;  // completed: every load is synchronous
    return S_OK;
  }
  STDMETHODIMP get_url(BSTR* out) override {
    if (!out) return E_POINTER;
    if (url_.empty()) {
      *out = nullptr;
      return S_FALSE;
    }
    return give_string(url_, out);
  }
  STDMETHODIMP get_async(VARIANT_BOOL* out) override { return flag(async_, out); }
  STDMETHODIMP put_async(VARIANT_BOOL v) override { return set(async_, v); }
  STDMETHODIMP get_validateOnParse(VARIANT_BOOL* out) override { return flag(validate_, out); }
  STDMETHODIMP put_validateOnParse(VARIANT_BOOL v) override { return set(validate_, v); }
  STDMETHODIMP get_preserveWhiteSpace(VARIANT_BOOL* out) override { return flag(preserve_, out); }
  STDMETHODIMP put_preserveWhiteSpace(VARIANT_BOOL v) override { return set(preserve_, v); }
  // External entities are never resolved, so the switch cannot be turned on.
  STDMETHODIMP get_resolveExternals(VARIANT_BOOL* out) override {
    bool never = false;
    return flag(never, out);
  }
  STDMETHODIMP put_resolveExternals(VARIANT_BOOL v) override { return v == VARIANT_FALSE ? S_OK : E_NOTIMPL; }

  STDMETHODIMP get_doctype(IXMLDOMDocumentType** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    return S_FALSE;  // never one: a document type declaration fails the load
  }
  STDMETHODIMP get_implementation(IXMLDOMImplementation** out) override { return none(out); }
  STDMETHODIMP putref_documentElement(IXMLDOMElement*) override { return E_NOTIMPL; }
  STDMETHODIMP createElement(BSTR, IXMLDOMElement** out) override { return none(out); }
  STDMETHODIMP createDocumentFragment(IXMLDOMDocumentFragment** out) override { return none(out); }
  STDMETHODIMP createTextNode(BSTR, IXMLDOMText** out) override { return none(out); }
  STDMETHODIMP createComment(BSTR, IXMLDOMComment** out) override { return none(out); }
  STDMETHODIMP createCDATASection(BSTR, IXMLDOMCDATASection** out) override { return none(out); }
  STDMETHODIMP createProcessingInstruction(BSTR, BSTR, IXMLDOMProcessingInstruction** out) override {
    return none(out);
  }
  STDMETHODIMP createAttribute(BSTR, IXMLDOMAttribute** out) override { return none(out); }
  STDMETHODIMP createEntityReference(BSTR, IXMLDOMEntityReference** out) override { return none(out); }
  STDMETHODIMP createNode(VARIANT, BSTR, BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP nodeFromID(BSTR, IXMLDOMNode** out) override { return none(out); }
  STDMETHODIMP get_parseError(IXMLDOMParseError** out) override { return none(out); }
  STDMETHODIMP abort() override { return E_NOTIMPL; }
  STDMETHODIMP save(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP put_onreadystatechange(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP put_ondataavailable(VARIANT) override { return E_NOTIMPL; }
  STDMETHODIMP put_ontransformnode(VARIANT) override { return E_NOTIMPL; }

 protected:
  NodeRef ref() override { return NodeRef{tree_, &tree_->document}; }

 private:
  // A malformed document leaves the document empty and answers S_FALSE.
  HRESULT take(std::shared_ptr<Tree> tree) {
    if (!tree) return S_FALSE;
    tree_ = std::move(tree);
    return S_OK;
  }
  HRESULT loaded(VARIANT_BOOL* ok, HRESULT hr) {
    if (hr != S_OK) {
      tree_ = std::make_shared<Tree>();
      url_.clear();
    }
    if (ok) *ok = hr == S_OK ? VARIANT_TRUE : VARIANT_FALSE;
    return hr;
  }
  static HRESULT flag(const bool& value, VARIANT_BOOL* out) {
    if (!out) return E_POINTER;
    *out = value ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  static HRESULT set(bool& value, VARIANT_BOOL v) {
    value = v != VARIANT_FALSE;
    return S_OK;
  }

  std::shared_ptr<Tree> tree_;
  std::u16string url_;
  bool async_ = true;
  bool validate_ = true;
  bool preserve_ = false;
};

HRESULT create_document(REFIID riid, void** ppv) {
  return com::hand_out(new (std::nothrow) Document, riid, ppv);
}

const bool g_registered = com::register_class(CLSID_DOMDocument30, &create_document);

}  // namespace
}  // namespace winplat::xml
