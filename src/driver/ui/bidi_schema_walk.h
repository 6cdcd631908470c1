// Turning the children of a bidi document's root into entries: the schema walk and the notifications.
#pragma once
#include <string>

#include "bidi_schema_entry.h"
#include "bidi_xml_objects.h"

// The array a read fills; reading stops as soon as it is full.
struct BidiEntrySink {
  BIDI_SCHEMA_ENTRY* entries;
  int capacity;
  int count;
  bool Full() const { return count >= capacity; }
  BIDI_SCHEMA_ENTRY& Next() { return entries[count]; }
};

// Each returns false when the object model failed; what was counted until then stays.
bool WalkBidiSchema(BidiXmlNodeList& children, const WCHAR* parentPath, const std::u16string& name,
                    BidiEntrySink& sink);
bool ReadBidiNotifications(BidiXmlNodeList& children, BidiEntrySink& sink);
