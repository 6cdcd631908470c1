// One entry of a bidi schema or notification document, as the reader fills it and the spooler queries
// complete it.
#pragma once
#include <windows.h>

#include <cstddef>

inline constexpr size_t kBidiPathChars = 260;
inline constexpr size_t kBidiOidChars = 64;
inline constexpr size_t kBidiLookupChars = 64;
inline constexpr size_t kBidiLookupCount = 8;
inline constexpr size_t kBidiValueBytes = 520;
inline constexpr size_t kBidiValueChars = kBidiValueBytes / sizeof(WCHAR);
// A refresh interval below this many seconds is raised to it.
inline constexpr INT32 kBidiMinRefreshInterval = 20;

struct BIDI_SCHEMA_ENTRY {
  WCHAR path[kBidiPathChars];  // "\Printer.Status:State"
  WCHAR oid[kBidiOidChars];
  INT32 drvPrinterEvent;
  INT32 deviceIndex;  // also set for an "installed" element
  INT32 indexed;      // lies directly under an "indexedproperty"
  INT32 constElement;
  INT32 constValue;
  BYTE reserved1[4];
  INT32 refreshInterval;
  INT32 type;  // BIDI_NULL .. BIDI_BLOB
  BYTE reserved2[8];
  WCHAR lookups[kBidiLookupCount][kBidiLookupChars];
  BYTE reserved3[8];
  union {
    INT32 number;                   // BIDI_INT, BIDI_BOOL (and BIDI_FLOAT's bits from the spooler)
    WCHAR text[kBidiValueChars];    // BIDI_STRING, BIDI_TEXT
    BYTE bytes[kBidiValueBytes];    // BIDI_ENUM, BIDI_BLOB
  } value;
};
static_assert(sizeof(BIDI_SCHEMA_ENTRY) == 2240);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, oid) == 520);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, drvPrinterEvent) == 648);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, deviceIndex) == 652);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, indexed) == 656);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, constElement) == 660);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, constValue) == 664);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, refreshInterval) == 672);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, type) == 676);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, lookups) == 688);
static_assert(offsetof(BIDI_SCHEMA_ENTRY, value) == 1720);
