// The schema walk (value, const, property, indexedproperty, installed) and the notification reader.
// Names are compared without case.
#include "bidi_schema_walk.h"

#include <bidispl.h>

#include <cstring>
#include <iterator>

#include "bidi_strings.h"

namespace {

// Walks the DOM children of a document's root and fills the sink's entries one slot at a time. For
// a schema, WalkBidiSchema hands each child to WalkChild, which reads a value-like element into
// the next slot or recurses through WalkProperty with a longer path. For a notification, each
// "schema" element gives at most one entry. A slot is counted only once its element has been read
// completely, so a failure leaves the earlier entries valid. The code relies on slots that were
// zeroed beforehand and on a check for a full sink before a child is taken.
bool Is(const std::u16string& a, const WCHAR* b) { return _wcsicmp(a.c_str(), b) == 0; }

constexpr const WCHAR* kTypeNames[] = {u"BIDI_NULL",   u"BIDI_INT",  u"BIDI_FLOAT", u"BIDI_BOOL",
                                       u"BIDI_STRING", u"BIDI_TEXT", u"BIDI_ENUM",  u"BIDI_BLOB"};

// The index in kTypeNames is the BIDI_ constant itself, so the table must keep the order of those
// constants: "BIDI_STRING" is found at 4. An unknown name becomes BIDI_NULL.
INT32 TypeByName(const std::u16string& name) {
  for (size_t i = 0; i < std::size(kTypeNames); ++i)
    if (Is(name, kTypeNames[i])) return static_cast<INT32>(i);
  return BIDI_NULL;
}

// The string value of the element's attribute `name`, empty when it has none.
bool AttributeNamed(const BidiXmlNode& element, const WCHAR* name, std::u16string* value) {
  value->clear();
  BidiXmlAttributes attributes(element);
  LONG n = 0;
  if (!attributes.Open() || !attributes.Count(&n)) return false;
  for (LONG i = 0; i < n; ++i) {
    std::u16string attribute, text;
    bool is_string = false;
    if (!attributes.String(i, &attribute, &text, &is_string)) return false;
    if (Is(attribute, name)) {
      *value = text;
      return true;
    }
  }
  // A missing attribute is not a failure. False is kept for errors of the object model, which end
  // the whole walk.
  return true;
}

// One attribute of a value-like element into the entry; a "value" attribute is kept in `value_text`.
void TakeAttribute(const std::u16string& name, const std::u16string& value, BIDI_SCHEMA_ENTRY& e,
                   std::u16string* value_text, bool* has_value) {
  if (Is(name, u"name")) {
    BidiAppendPath(e.path, u":");
    BidiAppendPath(e.path, value.c_str());
    // The walk builds paths with a leading dot, which is replaced here: ".Printer.Status" with the
    // name "State" becomes ".Printer.Status:State" and then "\Printer.Status:State". Directly
    // under the root the path is empty, so the colon is the character replaced and the result is
    // "\State".
    e.path[0] = u'\\';
  } else if (Is(name, u"oid")) {
    BidiCopyString(e.oid, kBidiOidChars, value.c_str());
  } else if (Is(name, u"type")) {
    e.type = TypeByName(value);
  } else if (Is(name, u"drvPrinterEvent")) {
    e.drvPrinterEvent = Is(value, u"true");
  } else if (Is(name, u"deviceIndex")) {
    e.deviceIndex = Is(value, u"true");
  } else if (Is(name, u"refreshInterval")) {
    INT32 seconds = _wtoi(value.c_str());
    // 5 is raised to 20 and 45 stays; a negative number is kept as it is.
    e.refreshInterval = seconds >= 0 && seconds < kBidiMinRefreshInterval ? kBidiMinRefreshInterval : seconds;
  } else if (Is(name, u"value")) {
    *value_text = value;
    *has_value = true;
  }
}

void StoreValue(const std::u16string& text, BIDI_SCHEMA_ENTRY& e) {
  // An empty text leaves the value as the cleared array had it.
  if (text.empty()) return;
  switch (e.type) {
    case BIDI_INT: e.value.number = _wtoi(text.c_str()); break;
    // Compared over the text's own length: "T" and "tr" count as true.
    case BIDI_BOOL: e.value.number = _wcsnicmp(text.c_str(), u"TRUE", text.size()) == 0; break;
    case BIDI_STRING:
    case BIDI_TEXT: BidiCopyString(e.value.text, kBidiValueChars, text.c_str()); break;
    default: break;
  }
}

bool ReadElement(const BidiXmlNode& element, const WCHAR* path, BIDI_SCHEMA_ENTRY& e) {
  BidiCopyString(e.path, kBidiPathChars, path);
  BidiXmlAttributes attributes(element);
  LONG n = 0;
  if (!attributes.Open() || !attributes.Count(&n)) return false;
  std::u16string value_text;
  bool has_value = false;
  for (LONG i = 0; i < n; ++i) {
    std::u16string name, value;
    bool is_string = false;
    if (!attributes.String(i, &name, &value, &is_string)) return false;
    TakeAttribute(name, value, e, &value_text, &has_value);
  }
  // The element's text counts only when there is no "value" attribute; an attribute that is
  // present but empty still wins.
  if (!has_value && !element.Text(&value_text)) return false;
  // Converted after the loop because "type" may follow "value" among the attributes, and the type
  // decides how the text is stored.
  StoreValue(value_text, e);
  return true;
}

void AddLookup(const std::u16string& text, BIDI_SCHEMA_ENTRY& e, size_t& used) {
  if (used < kBidiLookupCount) BidiCopyString(e.lookups[used++], kBidiLookupChars, text.c_str());
}

// The "lookup" children of an "installed" element: their text, or without one each "value" attribute.
bool CollectLookups(BidiXmlNode& element, BIDI_SCHEMA_ENTRY& e) {
  BidiXmlNodeList* children = element.Children();
  LONG n = 0;
  if (!children || !children->Count(&n)) return false;
  size_t used = 0;
  // Lookups beyond the eighth are dropped without an error, and unused places stay empty.
  for (LONG i = 0; i < n && used < kBidiLookupCount; ++i) {
    BidiXmlNode child;
    DOMNodeType type;
    std::u16string name, text;
    if (!children->Item(i, &child) || !child.Type(&type)) return false;
    if (type != NODE_ELEMENT) continue;
    if (!child.Name(&name)) return false;
    if (!Is(name, u"lookup")) continue;
    if (!child.Text(&text)) return false;
    if (!text.empty()) {
      AddLookup(text, e, used);
      continue;
    }
    BidiXmlAttributes attributes(child);
    LONG count = 0;
    if (!attributes.Open() || !attributes.Count(&count)) return false;
    for (LONG k = 0; k < count && used < kBidiLookupCount; ++k) {
      std::u16string attribute, value;
      bool is_string = false;
      if (!attributes.String(k, &attribute, &value, &is_string)) return false;
      if (Is(attribute, u"value")) AddLookup(value, e, used);
    }
  }
  return true;
}

// A "property" or "indexedproperty" with children: its children under the element's name.
bool WalkProperty(BidiXmlNode& element, bool indexed, const WCHAR* path, BidiEntrySink& sink) {
  // An empty property adds no entry and lets the walk go on with its siblings.
  if (!element.HasChildren()) return true;
  // Marks the slot that the next value-like element will fill. ReadElement does not clear the
  // slot, so the mark survives until then. The slot exists because WalkBidiSchema checked for room
  // before passing this child down.
  if (indexed) sink.Next().indexed = 1;
  std::u16string name;
  if (!AttributeNamed(element, u"name", &name)) return false;
  // The list belongs to the element, which the caller's loop keeps alive during the recursion.
  BidiXmlNodeList* children = element.Children();
  return children && WalkBidiSchema(*children, path, name, sink);
}

bool WalkChild(BidiXmlNode& child, const WCHAR* path, BidiEntrySink& sink) {
  DOMNodeType type;
  std::u16string tag;
  if (!child.Type(&type)) return false;
  if (type != NODE_ELEMENT) return true;
  if (!child.Name(&tag)) return false;
  bool is_const = Is(tag, u"const");
  if (Is(tag, u"value") || is_const) {
    BIDI_SCHEMA_ENTRY& e = sink.Next();
    if (!ReadElement(child, path, e)) return false;
    if (is_const) e.constElement = e.constValue = 1;
    ++sink.count;
  } else if (Is(tag, u"property") || Is(tag, u"indexedproperty")) {
    return WalkProperty(child, Is(tag, u"indexedproperty"), path, sink);
  } else if (Is(tag, u"installed")) {
    BIDI_SCHEMA_ENTRY& e = sink.Next();
    if (!ReadElement(child, path, e) || !CollectLookups(child, e)) return false;
    // Set after ReadElement, so it overrides a "type" attribute; any value was already stored
    // under the type the element itself gave.
    e.type = BIDI_BOOL;
    e.deviceIndex = 1;
    ++sink.count;
  }
  return true;
}

// The type element of a notification is compared over the length of its own name.
bool IsTypeElement(const std::u16string& name, const WCHAR* type) {
  return !name.empty() && _wcsnicmp(name.c_str(), type, name.size()) == 0;
}

// The first child of a "schema" element into the entry; false when it is no type that counts.
bool TakeNotificationValue(const std::u16string& name, const std::u16string& text, BIDI_SCHEMA_ENTRY& e) {
  if (IsTypeElement(name, u"BIDI_INT")) {
    e.type = BIDI_INT;
    e.value.number = _wtoi(text.c_str());
  } else if (IsTypeElement(name, u"BIDI_BOOL")) {
    e.type = BIDI_BOOL;
    // Four characters are compared here, so "T" is false in a notification, though StoreValue
    // takes it as true in a schema.
    e.value.number = _wcsnicmp(text.c_str(), u"true", 4) == 0;
  } else if (IsTypeElement(name, u"BIDI_STRING") || IsTypeElement(name, u"BIDI_TEXT")) {
    e.type = IsTypeElement(name, u"BIDI_STRING") ? BIDI_STRING : BIDI_TEXT;
    BidiCopyString(e.value.text, kBidiValueChars, text.c_str());
  } else {
    return false;
  }
  return true;
}

bool ReadNotification(BidiXmlNode& schema, BidiEntrySink& sink) {
  BIDI_SCHEMA_ENTRY& e = sink.Next();
  std::u16string path, name, text;
  if (!AttributeNamed(schema, u"name", &path)) return false;
  BidiCopyString(e.path, kBidiPathChars, path.c_str());
  BidiXmlNodeList* children = schema.Children();
  LONG n = 0;
  if (!children || !children->Count(&n)) return false;
  BidiXmlNode first;
  bool counted = false;
  // Only the first child is looked at; without one the slot is cleared below and used again.
  if (n > 0) {
    if (!children->Item(0, &first) || !first.Name(&name) || !first.Text(&text)) return false;
    counted = TakeNotificationValue(name, text, e);
  }
  if (counted)
    ++sink.count;
  else
    std::memset(&e, 0, sizeof e);  // the next "schema" element starts from a clear entry
  return true;
}

}  // namespace

// The name is joined to the parent's path with a dot, and an empty name keeps that path: "" and
// "Printer" give ".Printer", then "Status" gives ".Printer.Status". Each level holds its own copy
// on the stack, so returning from a property restores the path for its siblings. A full sink ends
// all levels with true, since running out of room is not an error.
bool WalkBidiSchema(BidiXmlNodeList& children, const WCHAR* parentPath, const std::u16string& name,
                    BidiEntrySink& sink) {
  WCHAR path[kBidiPathChars];
  if (name.empty())
    BidiCopyString(path, kBidiPathChars, parentPath);
  else
    BidiFormatString(path, kBidiPathChars, u"%s.%s", parentPath, name.c_str());
  LONG n = 0;
  if (!children.Count(&n)) return false;
  for (LONG i = 0; i < n && !sink.Full(); ++i) {
    BidiXmlNode child;
    if (!children.Item(i, &child) || !WalkChild(child, path, sink)) return false;
  }
  return true;
}

bool ReadBidiNotifications(BidiXmlNodeList& children, BidiEntrySink& sink) {
  LONG n = 0;
  if (!children.Count(&n)) return false;
  for (LONG i = 0; i < n && !sink.Full(); ++i) {
    BidiXmlNode child;
    DOMNodeType type;
    std::u16string tag;
    if (!children.Item(i, &child) || !child.Type(&type)) return false;
    if (type != NODE_ELEMENT) continue;
    if (!child.Name(&tag)) return false;
    // Elements with other names are passed over.
    if (Is(tag, u"schema") && !ReadNotification(child, sink)) return false;
  }
  return true;
}
