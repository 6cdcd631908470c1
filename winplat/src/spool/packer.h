// The spooler's size protocol: fixed records at the start of the caller's buffer, their strings and
// DEVMODEs packed behind them, pointers into the same buffer. A first pass measures; only when the
// whole result fits is anything written.
#pragma once
#include <windows.h>

#include <wingdi.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool {

class Packer {
 public:
  // base == nullptr measures only; offsets are relative to the buffer start, so both passes agree.
  Packer(BYTE* base, size_t start) : base_(base), pos_(start) {}

  LPWSTR text(std::u16string_view s);
  LPWSTR text_or_null(std::u16string_view s) { return s.empty() ? nullptr : text(s); }
  // A double-NUL-terminated list; nullptr for an empty list.
  LPWSTR multi_text(const std::vector<std::u16string>& items);
  // The DEVMODE bytes at pointer alignment; nullptr when there are none.
  LPDEVMODEW devmode(const std::vector<uint8_t>& bytes);
  // Raw bytes at the given alignment; nullptr while measuring.
  BYTE* bytes(const void* data, size_t size, size_t align);
  size_t end() const { return pos_; }

 private:
  BYTE* reserve(size_t size, size_t align);
  BYTE* base_;
  size_t pos_;
};

// Fills `record_bytes` of fixed records (fill(Packer&, BYTE* records)) with their variable data.
// *pcbNeeded gets the exact size; too small a buffer fails with ERROR_INSUFFICIENT_BUFFER.
template <class Fill>
BOOL pack(BYTE* buf, DWORD cb, LPDWORD pcbNeeded, size_t record_bytes, Fill&& fill) {
  std::vector<BYTE> scratch(record_bytes);
  Packer measure(nullptr, record_bytes);
  fill(measure, scratch.data());
  size_t total = measure.end();
  *pcbNeeded = DWORD(total);
  if (total == 0) return TRUE;
  if (!buf || total > cb) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  Packer write(buf, record_bytes);
  fill(write, buf);
  return TRUE;
}

}  // namespace winplat::spool
