// The one formatting engine behind wsprintf, the CRT's printf family and strsafe. It is written
// once for both output widths; the dialect selects what the format language accepts.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace winplat::format {

enum class Dialect {
  kWsprintf,  // user32: no floating point, no '*', no %o; unknown specifications are copied as written
  kCrt,       // the C run-time: '*' widths, floating point, %o, %z/%j/%t/%hh sizes
};

// Stores the first `capacity` code units and counts every unit produced, so one pass gives both the
// truncated text and the length the whole output would need.
template <class Char>
class Sink {
 public:
  Sink(Char* buffer, size_t capacity) : buffer_(buffer), capacity_(buffer ? capacity : 0) {}
  void put(Char c) {
    if (count_ < capacity_) buffer_[count_] = c;
    ++count_;
  }
  void fill(Char c, size_t n) {
    for (size_t i = count_; i < capacity_ && i < count_ + n; ++i) buffer_[i] = c;
    count_ += n;
  }
  size_t count() const { return count_; }
  size_t stored() const { return count_ < capacity_ ? count_ : capacity_; }

 private:
  Char* buffer_;
  size_t capacity_;
  size_t count_ = 0;
};

// The argument list, passed by reference so every helper consumes from the same position.
struct Args {
  va_list list;
};

// Formats fmt into out; the caller adds the terminator. May throw std::bad_alloc.
template <class Char>
void format(Sink<Char>& out, const Char* fmt, Args& args, Dialect dialect);

// The same over a copy of list; false when memory ran out part way.
template <class Char>
bool format_list(Sink<Char>& out, const Char* fmt, va_list list, Dialect dialect) noexcept;

extern template void format<char>(Sink<char>&, const char*, Args&, Dialect);
extern template void format<char16_t>(Sink<char16_t>&, const char16_t*, Args&, Dialect);
extern template bool format_list<char>(Sink<char>&, const char*, va_list, Dialect) noexcept;
extern template bool format_list<char16_t>(Sink<char16_t>&, const char16_t*, va_list, Dialect) noexcept;

}  // namespace winplat::format
