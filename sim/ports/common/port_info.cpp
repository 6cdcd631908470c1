/*
 * Packs port listings into one caller buffer in two steps: Needed adds up the bytes for every
 * record and text, then PackPorts fills the buffer from both ends. Records grow from the front
 * while Place moves `end` down from the back, so they can't meet once the size check has passed.
 * The records point into that same buffer, so they are valid only as long as it is.
 */
#include "common/port_info.h"

#include <winspool.h>

#include <cstring>

namespace sim::ports {
namespace {

// Counts the closing zero: a name of 5 characters takes 12 bytes.
size_t TextBytes(const std::u16string& s) { return (s.size() + 1) * sizeof(char16_t); }

size_t Needed(const std::vector<PortListing>& ports, DWORD level) {
  size_t n = 0;
  for (const PortListing& p : ports) {
    n += level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W);
    n += TextBytes(p.name);
    if (level == 2) n += TextBytes(p.monitor) + TextBytes(p.description);
  }
  return n;
}

// Texts are placed from the end of the buffer towards the records.
LPWSTR Place(LPBYTE buffer, size_t* end, const std::u16string& s) {
  *end -= TextBytes(s);
  std::memcpy(buffer + *end, s.c_str(), TextBytes(s));
  return reinterpret_cast<LPWSTR>(buffer + *end);
}

}  // namespace

BOOL PackPorts(const std::vector<PortListing>& ports, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
               LPDWORD returned) {
  if (!needed || !returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *returned = 0;
  if (level != 1 && level != 2) {
    *needed = 0;
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  // An empty list wants 0 bytes, so it succeeds even with a null buffer and reports 0 records.
  size_t want = Needed(ports, level);
  *needed = static_cast<DWORD>(want);
  if (size < want || (want && !buffer)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // With 8-byte pointers, one level 1 port with a 5-character name wants 8 + 12 = 20 bytes; a
  // 21-byte buffer gives `end` = 20 and the text starts at 8, right behind the record.
  size_t end = size & ~size_t{1};  // texts stay on even addresses; `want` is even, so they still fit
  for (size_t i = 0; i < ports.size(); ++i) {
    const PortListing& p = ports[i];
    if (level == 1) {
      auto* r = reinterpret_cast<PORT_INFO_1W*>(buffer) + i;
      r->pName = Place(buffer, &end, p.name);
    } else {
      auto* r = reinterpret_cast<PORT_INFO_2W*>(buffer) + i;
      r->pPortName = Place(buffer, &end, p.name);
      r->pMonitorName = Place(buffer, &end, p.monitor);
      r->pDescription = Place(buffer, &end, p.description);
      r->fPortType = p.type;
      r->Reserved = 0;
    }
  }
  *returned = static_cast<DWORD>(ports.size());
  return TRUE;
}

}  // namespace sim::ports
