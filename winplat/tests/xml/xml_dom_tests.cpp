// The XML document object model: a document loaded from text or from a file of the machine and read
// through its nodes, lists and attribute maps; documents with a document type declaration, an entity
// or too deep a nesting refused.
#include <msxml2.h>
#include <winplat/control.h>

#include <fstream>
#include <string>

#include "testkit/machine_test.h"

namespace {

// Owns one COM reference and releases it when the scope ends, so a test that stops at an ASSERT
// leaks nothing. A copy would release the same reference twice; helpers are therefore given the
// raw p.
template <class I>
struct Ref {
  I* p = nullptr;
  ~Ref() {
    if (p) p->Release();
  }
  I* operator->() const { return p; }
  // For out parameters. The old pointer is overwritten without a Release, so call this only while
  // p is null.
  I** put() { return &p; }
};

// Consumes the string: it is copied by its stored length, then freed, so the caller's BSTR must
// not be used again. A null becomes "<null>", which keeps it apart from an empty string in a
// comparison.
std::u16string take(BSTR s) {
  std::u16string out = s ? std::u16string(s, SysStringLen(s)) : u"<null>";
  SysFreeString(s);
  return out;
}

// Works for any interface derived from IXMLDOMNode. If the call fails, s is still null and the
// result reads "<null>".
template <class Node>
std::u16string name_of(Node* n) {
  BSTR s = nullptr;
  EXPECT_EQ(n->get_nodeName(&s), S_OK);
  return take(s);
}

template <class Node>
std::u16string text_of(Node* n) {
  BSTR s = nullptr;
  EXPECT_EQ(n->get_text(&s), S_OK);
  return take(s);
}

class XmlDomTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    // Exactly S_OK is wanted: S_FALSE would mean COM was already initialized on this thread.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    ASSERT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                               reinterpret_cast<void**>(doc_.put())),
              S_OK);
  }
  void TearDown() override {
    winplat::ClearFaults();
    // The document has to go before CoUninitialize, while the destructor of doc_ runs only after
    // TearDown. Clearing p then keeps that destructor from releasing it a second time; the null
    // check serves tests that have already let the document go.
    if (doc_.p) doc_.p->Release();
    doc_.p = nullptr;
    CoUninitialize();
    MachineTest::TearDown();
  }
  // Hands back both answers of loadXML, the HRESULT and *ok. The string is an input, so it stays
  // ours to free whatever the outcome.
  HRESULT load_xml(const char16_t* text, VARIANT_BOOL* ok) {
    BSTR b = SysAllocString(text);
    HRESULT hr = doc_->loadXML(b, ok);
    SysFreeString(b);
    return hr;
  }
  HRESULT load_file(const char16_t* path, VARIANT_BOOL* ok) {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = SysAllocString(path);
    HRESULT hr = doc_->load(v, ok);
    // Frees the path too, since the VARIANT owns its BSTR.
    VariantClear(&v);
    return hr;
  }
  // The returned node carries a reference the caller must release; the tests put it straight into
  // a Ref's p. It outlives the list, which is released here on return. With no node at index the
  // result is null and the test is marked failed.
  IXMLDOMNode* child(IXMLDOMNode* parent, LONG index) {
    Ref<IXMLDOMNodeList> list;
    IXMLDOMNode* n = nullptr;
    EXPECT_EQ(parent->get_childNodes(list.put()), S_OK);
    EXPECT_EQ(list->get_item(index, &n), S_OK) << index;
    return n;
  }
  Ref<IXMLDOMDocument> doc_;
};

constexpr char16_t kSchema[] =
    u"<?xml version=\"1.0\"?>\n"
    u"<bidi:Schema xmlns:bidi=\"http://example.com/bidi\">\n"
    u"  <Property name=\"Printer\">\n"
    u"    <Value name=\"State\" type=\"BIDI_STRING\" note=\"a &amp; b &lt;c&gt;\">  idle <b>now</b> </Value>\n"
    u"    <!-- checked every minute -->\n"
    u"    <Value name=\"Data\"><![CDATA[<raw>]]></Value>\n"
    u"  </Property>\n"
    u"</bidi:Schema>";

TEST_F(XmlDomTest, ASchemaReadsThroughItsNodesListsAndAttributes) {
  VARIANT_BOOL ok = VARIANT_FALSE;
  ASSERT_EQ(load_xml(kSchema, &ok), S_OK);
  EXPECT_EQ(ok, VARIANT_TRUE);
  Ref<IXMLDOMElement> root;
  ASSERT_EQ(doc_->get_documentElement(root.put()), S_OK);
  EXPECT_EQ(name_of(root.p), u"bidi:Schema");
  BSTR s = nullptr;
  ASSERT_EQ(root->get_prefix(&s), S_OK);
  EXPECT_EQ(take(s), u"bidi");
  ASSERT_EQ(root->get_baseName(&s), S_OK);
  EXPECT_EQ(take(s), u"Schema");
  ASSERT_EQ(root->get_namespaceURI(&s), S_OK);
  EXPECT_EQ(take(s), u"http://example.com/bidi");

  // Blank text between elements is no node; the comment is.
  Ref<IXMLDOMNodeList> top;
  // Starts at a value no list can have, so a call that leaves it unwritten shows up.
  LONG length = -1;
  ASSERT_EQ(root->get_childNodes(top.put()), S_OK);
  ASSERT_EQ(top->get_length(&length), S_OK);
  EXPECT_EQ(length, 1);
  Ref<IXMLDOMNode> property;
  property.p = child(root.p, 0);
  Ref<IXMLDOMNodeList> values;
  ASSERT_EQ(property->get_childNodes(values.put()), S_OK);
  ASSERT_EQ(values->get_length(&length), S_OK);
  // Two Value elements and the comment between them; counting the four stretches of blank text
  // around them would give 7.
  EXPECT_EQ(length, 3);
  struct Expected {
    DOMNodeType type;
    const char16_t* name;
    const char16_t* type_string;
  } expected[] = {{NODE_ELEMENT, u"Value", u"element"},
                  {NODE_COMMENT, u"#comment", u"comment"},
                  {NODE_ELEMENT, u"Value", u"element"}};
  for (LONG i = 0; i < 3; ++i) {
    Ref<IXMLDOMNode> n;
    ASSERT_EQ(values->get_item(i, n.put()), S_OK);
    DOMNodeType type = NODE_INVALID;
    ASSERT_EQ(n->get_nodeType(&type), S_OK);
    EXPECT_EQ(type, expected[i].type) << i;
    EXPECT_EQ(name_of(n.p), expected[i].name);
    ASSERT_EQ(n->get_nodeTypeString(&s), S_OK);
    EXPECT_EQ(take(s), expected[i].type_string);
  }
  Ref<IXMLDOMNode> none;
  // An index equal to the length is answered with S_FALSE and a null node, not with an error code.
  EXPECT_EQ(values->get_item(3, none.put()), S_FALSE);
  EXPECT_EQ(none.p, nullptr);

  // Attributes in document order, values with their references replaced.
  Ref<IXMLDOMNode> state;
  state.p = child(property.p, 0);
  Ref<IXMLDOMNamedNodeMap> attributes;
  ASSERT_EQ(state->get_attributes(attributes.put()), S_OK);
  ASSERT_EQ(attributes->get_length(&length), S_OK);
  ASSERT_EQ(length, 3);
  const char16_t* names[] = {u"name", u"type", u"note"};
  const char16_t* texts[] = {u"State", u"BIDI_STRING", u"a & b <c>"};
  for (LONG i = 0; i < 3; ++i) {
    Ref<IXMLDOMNode> a;
    ASSERT_EQ(attributes->get_item(i, a.put()), S_OK);
    EXPECT_EQ(name_of(a.p), names[i]);
    VARIANT v;
    ASSERT_EQ(a->get_nodeValue(&v), S_OK);
    // Must hold before bstrVal is read, as the VARIANT is a union.
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(v.bstrVal), texts[i]);
    VariantClear(&v);
  }
  // An element's text joins its descendants' and drops the blanks at its ends; it has no value.
  EXPECT_EQ(text_of(state.p), u"idle now");
  VARIANT v;
  EXPECT_EQ(state->get_nodeValue(&v), S_FALSE);
  EXPECT_EQ(v.vt, VT_NULL);
  // The blank after <b> is no node of its own either.
  ASSERT_EQ(state->get_xml(&s), S_OK);
  // The text before <b> is not all blank, so it keeps its spaces here, though get_text trimmed
  // them at the ends. The attribute's characters are escaped again.
  EXPECT_EQ(take(s), u"<Value name=\"State\" type=\"BIDI_STRING\" note=\"a &amp; b &lt;c&gt;\">  idle <b>now</b></Value>");
  Ref<IXMLDOMNode> data;
  // Index 2, because the comment takes index 1.
  data.p = child(property.p, 2);
  EXPECT_EQ(text_of(data.p), u"<raw>");
  VARIANT_BOOL has = VARIANT_FALSE;
  EXPECT_EQ(data->hasChildNodes(&has), S_OK);
  EXPECT_EQ(has, VARIANT_TRUE);
  Ref<IXMLDOMNode> cdata;
  cdata.p = child(data.p, 0);
  // No children means S_FALSE as well as VARIANT_FALSE; has is still true from the call before, so
  // it must really be written.
  EXPECT_EQ(cdata->hasChildNodes(&has), S_FALSE);
  EXPECT_EQ(has, VARIANT_FALSE);
}

TEST_F(XmlDomTest, NodesKeepTheirDocumentAfterItIsReleasedOrReloaded) {
  VARIANT_BOOL ok;
  ASSERT_EQ(load_xml(u"<a><b>kept</b></a>", &ok), S_OK);
  Ref<IXMLDOMElement> root;
  ASSERT_EQ(doc_->get_documentElement(root.put()), S_OK);
  // Replaces the document's tree while root still refers to the old one.
  ASSERT_EQ(load_xml(u"<other/>", &ok), S_OK);
  doc_.p->Release();
  // Keeps TearDown from releasing the document again.
  doc_.p = nullptr;
  Ref<IXMLDOMNode> b;
  b.p = child(root.p, 0);
  EXPECT_EQ(text_of(b.p), u"kept");
}

TEST_F(XmlDomTest, PreservedWhiteSpaceKeepsBlankTextAndEnds) {
  // Set before the load, since it decides which blank text the parser keeps.
  ASSERT_EQ(doc_->put_preserveWhiteSpace(VARIANT_TRUE), S_OK);
  VARIANT_BOOL ok;
  ASSERT_EQ(load_xml(u"<a>\n <b> x </b>\n</a>", &ok), S_OK);
  Ref<IXMLDOMElement> root;
  ASSERT_EQ(doc_->get_documentElement(root.put()), S_OK);
  Ref<IXMLDOMNodeList> list;
  LONG length = 0;
  ASSERT_EQ(root->get_childNodes(list.put()), S_OK);
  ASSERT_EQ(list->get_length(&length), S_OK);
  // The blank text "\n ", the element b and the blank text "\n". Joined with b's own " x " they
  // give the text below, untrimmed.
  EXPECT_EQ(length, 3);
  EXPECT_EQ(text_of(root.p), u"\n  x \n");
}

// Nothing in a document can make the parser read another file or a URL, or expand entities.
TEST_F(XmlDomTest, DocumentTypesEntitiesAndDeepNestingAreRefused) {
  // Both sides of the depth limit: 256 nested elements load, and one more around them makes 257,
  // which is refused.
  std::u16string deep_ok, deep_bad;
  for (int i = 0; i < 256; ++i) deep_ok += u"<e>";
  for (int i = 0; i < 256; ++i) deep_ok += u"</e>";
  deep_bad = u"<x>" + deep_ok + u"</x>";
  struct Case {
    const char* what;
    std::u16string text;
    bool loads;
  } cases[] = {
      {"internal subset", u"<!DOCTYPE a [<!ENTITY e \"boom\">]><a>&e;</a>", false},
      {"external subset", u"<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>", false},
      {"external entity", u"<!DOCTYPE a [<!ENTITY x SYSTEM \"C:\\secret.txt\">]><a>&x;</a>", false},
      {"undeclared entity", u"<a>&x;</a>", false},
      {"parameter entity", u"<!DOCTYPE a [<!ENTITY % p SYSTEM \"http://example.com/p.dtd\"> %p;]><a/>", false},
      {"malformed", u"<a><b></a>", false},
      {"empty", u"", false},
      {"no root", u"<?xml version=\"1.0\"?>", false},
      {"257 deep", deep_bad, false},
      {"256 deep", deep_ok, true},
      {"character references", u"<a>&#x41;&amp;&#66;</a>", true},
  };
  for (const auto& c : cases) {
    VARIANT_BOOL ok = VARIANT_TRUE;
    // Gives the document a root first, so the checks below also show that a refused load leaves no
    // earlier tree behind.
    ASSERT_EQ(load_xml(u"<previous/>", &ok), S_OK);
    // Refused text is reported as S_FALSE, which SUCCEEDED() would accept; callers have to look at
    // ok or compare with S_OK.
    EXPECT_EQ(load_xml(c.text.c_str(), &ok), c.loads ? S_OK : S_FALSE) << c.what;
    EXPECT_EQ(ok, c.loads ? VARIANT_TRUE : VARIANT_FALSE) << c.what;
    Ref<IXMLDOMElement> root;
    EXPECT_EQ(doc_->get_documentElement(root.put()), c.loads ? S_OK : S_FALSE) << c.what;
    EXPECT_EQ(root.p != nullptr, c.loads) << c.what;
  }
  VARIANT_BOOL resolving = VARIANT_TRUE;
  EXPECT_EQ(doc_->get_resolveExternals(&resolving), S_OK);
  EXPECT_EQ(resolving, VARIANT_FALSE);
  // Resolving externals cannot be switched on, so the refusals above do not depend on a setting.
  EXPECT_EQ(doc_->put_resolveExternals(VARIANT_TRUE), E_NOTIMPL);
}

TEST_F(XmlDomTest, LoadReadsAFileOfTheMachineInItsEncoding) {
  {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before any
    // load.
    std::ofstream(host(u"C:\\utf8.xml"), std::ios::binary) << "<a t=\"\xE6\x97\xA5\">\xE6\x9C\xAC</a>";
    // UTF-16 with its byte-order mark: <a>x</a>
    const char utf16[] = "\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0";
    // Written with a length because << would stop at the first zero byte. The 1 taken off is the
    // literal's terminator, leaving 18 bytes: the mark and eight two-byte characters.
    std::ofstream(host(u"C:\\utf16.xml"), std::ios::binary).write(utf16, sizeof utf16 - 1);
    std::ofstream(host(u"C:\\dtd.xml"), std::ios::binary) << "<!DOCTYPE a SYSTEM \"utf8.xml\"><a/>";
  }
  // A null text marks a load that must fail. The first path differs in case from the name written
  // above, so the lookup has to ignore case.
  struct Case {
    const char16_t* path;
    HRESULT result;
    const char16_t* text;
  } cases[] = {{u"C:\\UTF8.XML", S_OK, u"本"},
               {u"C:\\utf16.xml", S_OK, u"x"},
               {u"C:\\dtd.xml", S_FALSE, nullptr},
               {u"C:\\missing.xml", S_FALSE, nullptr}};
  for (const auto& c : cases) {
    VARIANT_BOOL ok = VARIANT_FALSE;
    EXPECT_EQ(load_file(c.path, &ok), c.result);
    EXPECT_EQ(ok, c.result == S_OK ? VARIANT_TRUE : VARIANT_FALSE);
    Ref<IXMLDOMElement> root;
    // The result is not checked, as it differs between the cases; root.p tells them apart. All
    // cases share one document, so the failing ones must also drop the root loaded before them.
    doc_->get_documentElement(root.put());
    if (c.text) {
      ASSERT_NE(root.p, nullptr);
      EXPECT_EQ(text_of(root.p), c.text);
    } else {
      EXPECT_EQ(root.p, nullptr);
    }
  }
}

TEST_F(XmlDomTest, MethodsFailThroughTheirSwitches) {
  VARIANT_BOOL ok = VARIANT_TRUE;
  // The failure is given as a Win32 code but arrives as an HRESULT. This one becomes E_OUTOFMEMORY
  // (0x8007000E), not the 0x80070008 that HRESULT_FROM_WIN32 would make of it.
  winplat::FailNext("IXMLDOMDocument::loadXML", ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(load_xml(u"<a/>", &ok), E_OUTOFMEMORY);
  EXPECT_EQ(ok, VARIANT_FALSE);
  ASSERT_EQ(load_xml(u"<a b=\"1\"><c/></a>", &ok), S_OK);
  Ref<IXMLDOMElement> root;
  ASSERT_EQ(doc_->get_documentElement(root.put()), S_OK);
  // Named after the interface that declares the method, though the call goes through
  // IXMLDOMElement.
  winplat::FailNext("IXMLDOMNode::get_childNodes", ERROR_GEN_FAILURE);
  Ref<IXMLDOMNodeList> list;
  EXPECT_EQ(root->get_childNodes(list.put()), HRESULT_FROM_WIN32(ERROR_GEN_FAILURE));
  // Only one call fails; the next succeeds on the same node. Reusing list is fine because the
  // failed call left it null.
  EXPECT_EQ(root->get_childNodes(list.put()), S_OK);
  Ref<IXMLDOMNamedNodeMap> map;
  ASSERT_EQ(root->get_attributes(map.put()), S_OK);
  winplat::FailNext("IXMLDOMNamedNodeMap::get_item", ERROR_GEN_FAILURE);
  Ref<IXMLDOMNode> a;
  EXPECT_EQ(map->get_item(0, a.put()), HRESULT_FROM_WIN32(ERROR_GEN_FAILURE));
  EXPECT_EQ(a.p, nullptr);
}

}  // namespace
