// The reader's objects over the XML document object model, each holding one interface pointer that it
// releases when destroyed. Every call answers false when the model fails.
#pragma once
#include <msxml2.h>

#include <memory>
#include <string>

#include "bidi_com.h"
#include "bidi_schema_entry.h"

class BidiXmlNode;

class BidiXmlNodeList {
 public:
  explicit BidiXmlNodeList(IXMLDOMNodeList* list) : list_(list) {}
  bool Count(LONG* count) const;
  bool Item(LONG index, BidiXmlNode* node) const;

 private:
  ComRef<IXMLDOMNodeList> list_;
};

class BidiXmlNode {
 public:
  BidiXmlNode() = default;
  explicit BidiXmlNode(IXMLDOMNode* node) : node_(node) {}
  void Reset(IXMLDOMNode* node);
  IXMLDOMNode* Get() const { return node_.get(); }

  bool Name(std::u16string* out) const;
  bool Text(std::u16string* out) const;
  bool BaseName(std::u16string* out) const;
  bool TypeString(std::u16string* out) const;
  bool Prefix(std::u16string* out) const;
  bool Xml(std::u16string* out) const;
  // The VARIANTs belong to the caller (VariantClear).
  bool TypedValue(VARIANT* out) const;
  bool DataType(VARIANT* out) const;
  bool Value(VARIANT* out) const;
  bool Type(DOMNodeType* out) const;
  // True only when the model answers VARIANT_TRUE.
  bool HasChildren() const;
  // The node's children, asked for once and kept; null when the model fails.
  BidiXmlNodeList* Children();

 private:
  ComRef<IXMLDOMNode> node_;
  std::unique_ptr<BidiXmlNodeList> children_;
};

class BidiXmlAttributes {
 public:
  explicit BidiXmlAttributes(const BidiXmlNode& owner) : owner_(owner) {}
  // Asks the owning node for its attribute map.
  bool Open();
  bool Count(LONG* count) const;
  // The attribute's name and value; `value` holds text only when the value is a string.
  bool Variant(LONG index, std::u16string* name, VARIANT* value) const;
  bool String(LONG index, std::u16string* name, std::u16string* value, bool* is_string) const;

 private:
  const BidiXmlNode& owner_;
  ComRef<IXMLDOMNamedNodeMap> map_;
};

// A document with the entry array it reads into.
class BidiXmlDocument {
 public:
  // An empty document with its own zero-filled array of `capacity` entries.
  explicit BidiXmlDocument(int capacity);
  // An empty document reading into the caller's array.
  BidiXmlDocument(BIDI_SCHEMA_ENTRY* entries, int capacity);
  // A document the caller already holds (it keeps its own reference), with its own array.
  BidiXmlDocument(IXMLDOMDocument* document, int capacity);
  ~BidiXmlDocument();
  BidiXmlDocument(const BidiXmlDocument&) = delete;
  BidiXmlDocument& operator=(const BidiXmlDocument&) = delete;

  bool Usable() const { return document_ && entries_; }
  bool LoadXml(const WCHAR* text);
  bool LoadFile(const WCHAR* path);
  // Reads the loaded document into the array; the number of entries filled.
  int Read();
  BIDI_SCHEMA_ENTRY* Entries() const { return entries_; }
  int Count() const { return count_; }

 private:
  bool Loaded(HRESULT hr, VARIANT_BOOL ok);

  ComRef<IXMLDOMDocument> document_;
  std::unique_ptr<BidiXmlNodeList> rootChildren_;
  BIDI_SCHEMA_ENTRY* entries_ = nullptr;
  bool callerOwnsEntries_ = false;
  int count_ = 0;
  int capacity_ = 0;
};
