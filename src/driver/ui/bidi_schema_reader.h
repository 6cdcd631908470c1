// The bidi schema reader: a bidi XML document (a schema, root "bidi:Schema", or a notification, root
// "bidi:Notification") read into a flat array of entries, and the two spooler queries that list a
// printer's schema and fetch one value.
#pragma once
#include <windows.h>

#include "bidi_schema_entry.h"

// Allocates `capacity` entries from the process heap, hands them out through `entries`, loads the text
// or the file and reads it. The number of entries filled; 0 with `entries` null when the array cannot
// be allocated or the document does not load. The caller frees the array with FreeBidiEntries.
int ReadBidiXmlString(const WCHAR* xml, int capacity, BIDI_SCHEMA_ENTRY** entries);
int ReadBidiXmlFile(const WCHAR* path, int capacity, BIDI_SCHEMA_ENTRY** entries);
void FreeBidiEntries(BIDI_SCHEMA_ENTRY* entries);

// The printer's schema paths into entries[0..capacity); the number of results the spooler has, or the
// index at which reading one failed. With null `entries` nothing is copied.
int EnumBidiSchema(const WCHAR* printerName, BIDI_SCHEMA_ENTRY* entries, int capacity);
// The value of the entry's path into the entry: 1 for BIDI_INT .. BIDI_TEXT, 0 otherwise or on failure.
int GetBidiValue(const WCHAR* printerName, BIDI_SCHEMA_ENTRY* entry);
