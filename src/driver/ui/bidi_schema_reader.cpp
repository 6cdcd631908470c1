// Reading a bidi document from a text or a file into an array the caller frees.
#include "bidi_schema_reader.h"

#include "bidi_xml_objects.h"
#include "common/scoped_handles.h"

namespace {

// Both public readers come through here: the block owns the array while a document that merely
// borrows it loads and reads, so every early return frees it and leaves the caller a null pointer.
int ReadInto(bool from_file, const WCHAR* source, int capacity, BIDI_SCHEMA_ENTRY** entries) {
  if (!entries) return 0;
  *entries = nullptr;
  if (capacity < 0) return 0;
  auto block = AllocHeapBlock<BIDI_SCHEMA_ENTRY>(static_cast<size_t>(capacity) * sizeof(BIDI_SCHEMA_ENTRY));
  if (!block) return 0;
  BidiXmlDocument document(block.get(), capacity);
  bool loaded = from_file ? document.LoadFile(source) : document.LoadXml(source);
  if (!loaded) return 0;
  int count = document.Read();
  *entries = block.release();
  // The count may be 0 with a non-null array, which the caller must still free.
  return count;
}

}  // namespace

int ReadBidiXmlString(const WCHAR* xml, int capacity, BIDI_SCHEMA_ENTRY** entries) {
  return ReadInto(false, xml, capacity, entries);
}

int ReadBidiXmlFile(const WCHAR* path, int capacity, BIDI_SCHEMA_ENTRY** entries) {
  return ReadInto(true, path, capacity, entries);
}

void FreeBidiEntries(BIDI_SCHEMA_ENTRY* entries) {
  if (entries) HeapFree(GetProcessHeap(), 0, entries);
}
