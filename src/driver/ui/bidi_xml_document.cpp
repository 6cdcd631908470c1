// The reader's document: loading it and reading its root (a schema or a notification).
#include <cstring>

#include "bidi_schema_walk.h"
#include "bidi_xml_objects.h"

namespace {

// Holds one DOM document and the entry array it is read into. A load must succeed before Read,
// which clears the array, fetches the root and picks the schema walk or the notification reader by
// the root's name. The array is freed here unless the caller supplied it. The calling thread must
// have COM initialised, or no document is created and loading fails.
IXMLDOMDocument* NewDocument() {
  IXMLDOMDocument* d = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                              reinterpret_cast<void**>(&d))))
    return nullptr;
  // Makes loading synchronous, so the result is final when load or loadXML returns.
  d->put_async(VARIANT_FALSE);
  return d;
}

size_t BytesFor(int capacity) { return static_cast<size_t>(capacity > 0 ? capacity : 0) * sizeof(BIDI_SCHEMA_ENTRY); }

BIDI_SCHEMA_ENTRY* NewEntries(int capacity) {
  return static_cast<BIDI_SCHEMA_ENTRY*>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, BytesFor(capacity)));
}

}  // namespace

BidiXmlDocument::BidiXmlDocument(int capacity)
    : document_(NewDocument()), entries_(NewEntries(capacity)), capacity_(capacity > 0 ? capacity : 0) {}

BidiXmlDocument::BidiXmlDocument(BIDI_SCHEMA_ENTRY* entries, int capacity)
    : document_(NewDocument()), entries_(entries), callerOwnsEntries_(true), capacity_(capacity > 0 ? capacity : 0) {}

BidiXmlDocument::BidiXmlDocument(IXMLDOMDocument* document, int capacity)
    : entries_(NewEntries(capacity)), capacity_(capacity > 0 ? capacity : 0) {
  // The smart pointer takes over a reference, so the caller's own must be matched by another.
  if (document) document->AddRef();
  document_.reset(document);
}

BidiXmlDocument::~BidiXmlDocument() {
  if (entries_ && !callerOwnsEntries_) HeapFree(GetProcessHeap(), 0, entries_);
}

bool BidiXmlDocument::Loaded(HRESULT hr, VARIANT_BOOL ok) {
  // A cached list would still show the tree of the previous load.
  rootChildren_.reset();
  // A text that does not parse yields S_FALSE, which SUCCEEDED would let through.
  return hr == S_OK && ok == VARIANT_TRUE;
}

bool BidiXmlDocument::LoadXml(const WCHAR* text) {
  if (!document_ || !text) return false;
  BSTR b = SysAllocString(text);
  if (!b) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = document_->loadXML(b, &ok);
  SysFreeString(b);
  return Loaded(hr, ok);
}

bool BidiXmlDocument::LoadFile(const WCHAR* path) {
  if (!document_ || !path) return false;
  VARIANT source;
  VariantInit(&source);
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocString(path);
  if (!source.bstrVal) return false;
  VARIANT_BOOL ok = VARIANT_FALSE;
  HRESULT hr = document_->load(source, &ok);
  VariantClear(&source);
  return Loaded(hr, ok);
}

int BidiXmlDocument::Read() {
  count_ = 0;
  if (!Usable()) return 0;
  // The walk writes only what it finds, so leftovers of an earlier read would show through.
  std::memset(entries_, 0, BytesFor(capacity_));
  ComRef<IXMLDOMElement> root;
  if (document_->get_documentElement(root.put()) != S_OK || !root) return 0;
  // The node wrapper and root each release one reference.
  root->AddRef();
  BidiXmlNode rootNode(root.get());
  std::u16string name;
  if (!rootNode.Name(&name)) return 0;
  if (!rootChildren_) {
    IXMLDOMNodeList* list = nullptr;
    if (FAILED(root->get_childNodes(&list)) || !list) return 0;
    rootChildren_ = std::make_unique<BidiXmlNodeList>(list);
  }
  BidiEntrySink sink{entries_, capacity_, 0};
  if (_wcsicmp(name.c_str(), u"bidi:Schema") == 0)
    WalkBidiSchema(*rootChildren_, u"", u"", sink);
  else if (_wcsicmp(name.c_str(), u"bidi:Notification") == 0)
    ReadBidiNotifications(*rootChildren_, sink);
  // Entries counted before a failed walk are kept; a root of another name gives 0.
  count_ = sink.count;
  return count_;
}
