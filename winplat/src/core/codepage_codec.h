// The conversion loops behind MultiByteToWideChar and WideCharToMultiByte: one per kind of code page,
// writing through a Sink that counts when there is no buffer and stops when the buffer is full.
#pragma once
#include <windows.h>

#include <cstddef>
#include <span>
#include <string_view>

#include "core/codepage_tables.h"

namespace winplat::codepage {

template <class T>
class Sink {
 public:
  Sink(T* buffer, size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}
  // Writes all of units or nothing (a double-byte character is never split); false when they do not fit.
  bool put(std::span<const T> units) {
    if (buffer_) {
      if (units.size() > capacity_ - count_) return false;
      for (size_t i = 0; i < units.size(); ++i) buffer_[count_ + i] = units[i];
    }
    count_ += units.size();
    return true;
  }
  bool put(T unit) { return put(std::span<const T>(&unit, 1)); }
  size_t count() const { return count_; }

 private:
  T* buffer_;
  size_t capacity_;
  size_t count_ = 0;
};

// ERROR_SUCCESS, ERROR_INSUFFICIENT_BUFFER or ERROR_NO_UNICODE_TRANSLATION (invalid input, strict only).
DWORD decode_table(const Table& t, std::span<const BYTE> in, bool strict, Sink<WCHAR>& out);
DWORD decode_utf8(std::span<const BYTE> in, bool strict, Sink<WCHAR>& out);

struct EncodeOptions {
  bool best_fit = true;
  BYTE default_char[2] = {'?', 0};
  size_t default_len = 1;
};
DWORD encode_table(const Table& t, std::u16string_view in, const EncodeOptions& opt, Sink<CHAR>& out,
                   bool& used_default);
DWORD encode_utf8(std::u16string_view in, bool strict, Sink<CHAR>& out);

}  // namespace winplat::codepage
