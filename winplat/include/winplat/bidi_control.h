// The bidirectional values a printer answers through the spooler's bidi interfaces, set by tests and
// simulated devices for the printers of this process's machine. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winplat {

struct BidiValue {
  std::u16string schema;  // "\Printer.Status:State"
  DWORD type = 0;         // BIDI_NULL .. BIDI_BLOB
  std::vector<BYTE> data; // BIDI_INT/BOOL 4 bytes, BIDI_FLOAT a 4-byte float, strings UTF-16 without NUL
};

// Replaces what the printer answers: "EnumSchema" lists the schemas in this order (those below the
// request's schema), "Get" answers the value of the schema asked for (compared without case).
WINPLAT_EXPORT void SetBidiValues(const std::u16string& printer, std::vector<BidiValue> values);
// Forgets every printer's values (also when the process switches machines).
WINPLAT_EXPORT void ClearBidiValues();

// Helpers that build the data of a value.
WINPLAT_EXPORT BidiValue BidiInt(std::u16string schema, DWORD type, INT32 value);
WINPLAT_EXPORT BidiValue BidiString(std::u16string schema, DWORD type, std::u16string_view text);

}  // namespace winplat
