// The XML document object model of the 3.0 parser: the document class and the node, element, attribute,
// node-list and attribute-map interfaces, every method declared in the documented vtable order. The
// parser behind them accepts no document type declaration and resolves no external entity.
#pragma once
#include "oleauto.h"

// The numbers are those of the W3C DOM node types, with 0 added for an invalid node, so they must
// not be renumbered.
typedef enum tagDOMNodeType {
  NODE_INVALID = 0,
  NODE_ELEMENT = 1,
  NODE_ATTRIBUTE = 2,
  NODE_TEXT = 3,
  NODE_CDATA_SECTION = 4,
  NODE_ENTITY_REFERENCE = 5,
  NODE_ENTITY = 6,
  NODE_PROCESSING_INSTRUCTION = 7,
  NODE_COMMENT = 8,
  NODE_DOCUMENT = 9,
  NODE_DOCUMENT_TYPE = 10,
  NODE_DOCUMENT_FRAGMENT = 11,
  NODE_NOTATION = 12,
} DOMNodeType;

DEFINE_GUID(CLSID_DOMDocument30, 0xF5078F32, 0xC551, 0x11D3, 0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21);
// The interface ids in this group differ only in the last byte of Data1 (0x80 for the node, 0x86
// for the element). A slip in that one byte asks QueryInterface for another interface.
DEFINE_GUID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNamedNodeMap, 0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMAttribute, 0x2933BF85, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);

// The interfaces refer to one another in their signatures, so their names have to be known before
// the first definition.
struct IXMLDOMNode;
struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMDocument;
struct IXMLDOMElement;
struct IXMLDOMAttribute;
// Handed out by methods that nothing here implements.
struct IXMLDOMDocumentType;
// As incomplete types these can be passed around as pointers, but no method, not even Release, can
// be called through them, and they do not convert to IXMLDOMNode.
struct IXMLDOMImplementation;
struct IXMLDOMDocumentFragment;
struct IXMLDOMText;
struct IXMLDOMComment;
struct IXMLDOMCDATASection;
struct IXMLDOMProcessingInstruction;
struct IXMLDOMEntityReference;
struct IXMLDOMParseError;

// Base of the attribute, element and document interfaces. Callers reach methods by vtable
// position, so the order is part of the contract: IDispatch takes slots 0 to 6 and the 36 methods
// here take 7 to 42. Adding, removing or moving one shifts each slot after it, in the derived
// interfaces too.
struct IXMLDOMNode : public IDispatch {
  // By the COM rules a returned BSTR belongs to the caller, who frees it with SysFreeString; a
  // returned interface pointer likewise has to be released.
  STDMETHOD(get_nodeName)(BSTR* name) PURE;
  // An element has no value of its own in the DOM, so check the VARIANT's type before using it as
  // a string. The text inside an element comes from get_text.
  STDMETHOD(get_nodeValue)(VARIANT* value) PURE;
  // The VARIANT travels by value, but its contents stay the caller's, who still has to clear it
  // after the call.
  STDMETHOD(put_nodeValue)(VARIANT value) PURE;
  STDMETHOD(get_nodeType)(DOMNodeType* type) PURE;
  STDMETHOD(get_parentNode)(IXMLDOMNode** parent) PURE;
  STDMETHOD(get_childNodes)(IXMLDOMNodeList** childList) PURE;
  STDMETHOD(get_firstChild)(IXMLDOMNode** firstChild) PURE;
  STDMETHOD(get_lastChild)(IXMLDOMNode** lastChild) PURE;
  STDMETHOD(get_previousSibling)(IXMLDOMNode** previousSibling) PURE;
  STDMETHOD(get_nextSibling)(IXMLDOMNode** nextSibling) PURE;
  STDMETHOD(get_attributes)(IXMLDOMNamedNodeMap** attributeMap) PURE;
  // refChild is a VARIANT so that it can hold either the node to insert in front of or nothing,
  // which appends at the end.
  STDMETHOD(insertBefore)(IXMLDOMNode* newChild, VARIANT refChild, IXMLDOMNode** outNewChild) PURE;
  STDMETHOD(replaceChild)(IXMLDOMNode* newChild, IXMLDOMNode* oldChild, IXMLDOMNode** outOldChild) PURE;
  STDMETHOD(removeChild)(IXMLDOMNode* childNode, IXMLDOMNode** oldChild) PURE;
  // In the DOM a node has one parent, so a child that already sits in the tree is moved, not
  // copied. Use cloneNode first when both places should keep it.
  STDMETHOD(appendChild)(IXMLDOMNode* newChild, IXMLDOMNode** outNewChild) PURE;
  // VARIANT_TRUE is -1, not 1. Compare with VARIANT_FALSE rather than with TRUE.
  STDMETHOD(hasChildNodes)(VARIANT_BOOL* hasChild) PURE;
  STDMETHOD(get_ownerDocument)(IXMLDOMDocument** XMLDOMDocument) PURE;
  STDMETHOD(cloneNode)(VARIANT_BOOL deep, IXMLDOMNode** cloneRoot) PURE;
  STDMETHOD(get_nodeTypeString)(BSTR* nodeType) PURE;
  STDMETHOD(get_text)(BSTR* text) PURE;
  STDMETHOD(put_text)(BSTR text) PURE;
  STDMETHOD(get_specified)(VARIANT_BOOL* isSpecified) PURE;
  STDMETHOD(get_definition)(IXMLDOMNode** definitionNode) PURE;
  STDMETHOD(get_nodeTypedValue)(VARIANT* typedValue) PURE;
  STDMETHOD(put_nodeTypedValue)(VARIANT typedValue) PURE;
  STDMETHOD(get_dataType)(VARIANT* dataTypeName) PURE;
  STDMETHOD(put_dataType)(BSTR dataTypeName) PURE;
  STDMETHOD(get_xml)(BSTR* xmlString) PURE;
  STDMETHOD(transformNode)(IXMLDOMNode* stylesheet, BSTR* xmlString) PURE;
  STDMETHOD(selectNodes)(BSTR queryString, IXMLDOMNodeList** resultList) PURE;
  // Finding no match is not a failure in the COM sense: S_FALSE passes SUCCEEDED, so test the
  // returned pointer as well.
  STDMETHOD(selectSingleNode)(BSTR queryString, IXMLDOMNode** resultNode) PURE;
  STDMETHOD(get_parsed)(VARIANT_BOOL* isParsed) PURE;
  STDMETHOD(get_namespaceURI)(BSTR* namespaceURI) PURE;
  STDMETHOD(get_prefix)(BSTR* prefixString) PURE;
  STDMETHOD(get_baseName)(BSTR* nameString) PURE;
  STDMETHOD(transformNodeToObject)(IXMLDOMNode* stylesheet, VARIANT outputObject) PURE;
};

// The child list of a node is live in the DOM. Removing item 0 of three and then asking for index
// 1 gives what was the third node, so walk backwards when removing by index.
struct IXMLDOMNodeList : public IDispatch {
  STDMETHOD(get_item)(LONG index, IXMLDOMNode** listItem) PURE;
  STDMETHOD(get_length)(LONG* listLength) PURE;
  // Moves a position kept inside the list object, which reset puts back before the first node; two
  // loops sharing one list disturb each other.
  STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
  STDMETHOD(reset)() PURE;
  STDMETHOD(get__newEnum)(IUnknown** ppUnk) PURE;
};

// Not interchangeable with IXMLDOMNodeList despite the shared method names: get_item is slot 10
// here and slot 7 there, where slot 10 is reset.
struct IXMLDOMNamedNodeMap : public IDispatch {
  STDMETHOD(getNamedItem)(BSTR name, IXMLDOMNode** namedItem) PURE;
  STDMETHOD(setNamedItem)(IXMLDOMNode* newItem, IXMLDOMNode** nameItem) PURE;
  STDMETHOD(removeNamedItem)(BSTR name, IXMLDOMNode** namedItem) PURE;
  STDMETHOD(get_item)(LONG index, IXMLDOMNode** listItem) PURE;
  STDMETHOD(get_length)(LONG* listLength) PURE;
  // Takes local name and namespace separately, while getNamedItem takes the name as written,
  // prefix included.
  STDMETHOD(getQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) PURE;
  STDMETHOD(removeQualifiedItem)(BSTR baseName, BSTR namespaceURI, IXMLDOMNode** qualifiedItem) PURE;
  STDMETHOD(nextNode)(IXMLDOMNode** nextItem) PURE;
  STDMETHOD(reset)() PURE;
  STDMETHOD(get__newEnum)(IUnknown** ppUnk) PURE;
};

// Its own methods start at slot 43, as do those of the element and the document. A plain cast
// between these interfaces would therefore call an unrelated method; use QueryInterface.
struct IXMLDOMAttribute : public IXMLDOMNode {
  STDMETHOD(get_name)(BSTR* attributeName) PURE;
  STDMETHOD(get_value)(VARIANT* attributeValue) PURE;
  STDMETHOD(put_value)(VARIANT attributeValue) PURE;
};

struct IXMLDOMElement : public IXMLDOMNode {
  STDMETHOD(get_tagName)(BSTR* tagName) PURE;
  // The value arrives as a VARIANT because a missing attribute has no string to return; check the
  // type before reading bstrVal.
  STDMETHOD(getAttribute)(BSTR name, VARIANT* value) PURE;
  STDMETHOD(setAttribute)(BSTR name, VARIANT value) PURE;
  STDMETHOD(removeAttribute)(BSTR name) PURE;
  STDMETHOD(getAttributeNode)(BSTR name, IXMLDOMAttribute** attributeNode) PURE;
  // The second parameter receives the attribute that was replaced, if there was one, and that
  // reference has to be released.
  STDMETHOD(setAttributeNode)(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) PURE;
  STDMETHOD(removeAttributeNode)(IXMLDOMAttribute* DOMAttribute, IXMLDOMAttribute** attributeNode) PURE;
  STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;
  STDMETHOD(normalize)() PURE;
};

// The document is itself a node, the root of the tree, and also the factory for new nodes. A
// created node has no parent until it is inserted with appendChild, insertBefore or a similar
// call.
struct IXMLDOMDocument : public IXMLDOMNode {
  STDMETHOD(get_doctype)(IXMLDOMDocumentType** documentType) PURE;
  STDMETHOD(get_implementation)(IXMLDOMImplementation** impl) PURE;
  STDMETHOD(get_documentElement)(IXMLDOMElement** DOMElement) PURE;
  STDMETHOD(putref_documentElement)(IXMLDOMElement* DOMElement) PURE;
  STDMETHOD(createElement)(BSTR tagName, IXMLDOMElement** element) PURE;
  STDMETHOD(createDocumentFragment)(IXMLDOMDocumentFragment** docFrag) PURE;
  STDMETHOD(createTextNode)(BSTR data, IXMLDOMText** text) PURE;
  STDMETHOD(createComment)(BSTR data, IXMLDOMComment** comment) PURE;
  STDMETHOD(createCDATASection)(BSTR data, IXMLDOMCDATASection** cdata) PURE;
  STDMETHOD(createProcessingInstruction)(BSTR target, BSTR data, IXMLDOMProcessingInstruction** pi) PURE;
  STDMETHOD(createAttribute)(BSTR name, IXMLDOMAttribute** attribute) PURE;
  STDMETHOD(createEntityReference)(BSTR name, IXMLDOMEntityReference** entityRef) PURE;
  STDMETHOD(getElementsByTagName)(BSTR tagName, IXMLDOMNodeList** resultList) PURE;
  // The only creation method here that takes a namespace, so an element or attribute in a
  // namespace is made with this one. Type carries a DOMNodeType number or its name.
  STDMETHOD(createNode)(VARIANT Type, BSTR name, BSTR namespaceURI, IXMLDOMNode** node) PURE;
  STDMETHOD(nodeFromID)(BSTR idString, IXMLDOMNode** node) PURE;
  // Takes a source such as a path in a VARIANT, whereas loadXML takes the markup itself. Malformed
  // input is reported through isSuccessful and get_parseError, so check more than a failing
  // HRESULT.
  STDMETHOD(load)(VARIANT xmlSource, VARIANT_BOOL* isSuccessful) PURE;
  STDMETHOD(get_readyState)(LONG* value) PURE;
  STDMETHOD(get_parseError)(IXMLDOMParseError** errorObj) PURE;
  STDMETHOD(get_url)(BSTR* urlString) PURE;
  STDMETHOD(get_async)(VARIANT_BOOL* isAsync) PURE;
  // Set this to VARIANT_FALSE before load when the tree is needed straight afterwards; an
  // asynchronous load may return before parsing is done.
  STDMETHOD(put_async)(VARIANT_BOOL isAsync) PURE;
  STDMETHOD(abort)() PURE;
  STDMETHOD(loadXML)(BSTR bstrXML, VARIANT_BOOL* isSuccessful) PURE;
  STDMETHOD(save)(VARIANT destination) PURE;
  STDMETHOD(get_validateOnParse)(VARIANT_BOOL* isValidating) PURE;
  STDMETHOD(put_validateOnParse)(VARIANT_BOOL isValidating) PURE;
  STDMETHOD(get_resolveExternals)(VARIANT_BOOL* isResolving) PURE;
  STDMETHOD(put_resolveExternals)(VARIANT_BOOL isResolving) PURE;
  STDMETHOD(get_preserveWhiteSpace)(VARIANT_BOOL* isPreserving) PURE;
  // Has to be set before loading, since it affects which whitespace the parser keeps in the tree.
  STDMETHOD(put_preserveWhiteSpace)(VARIANT_BOOL isPreserving) PURE;
  STDMETHOD(put_onreadystatechange)(VARIANT readystatechangeSink) PURE;
  STDMETHOD(put_ondataavailable)(VARIANT ondataavailableSink) PURE;
  STDMETHOD(put_ontransformnode)(VARIANT ontransformnodeSink) PURE;
};
