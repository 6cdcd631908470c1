#include "core/codepage_text.h"

#include <climits>
#include <cstring>
#include <new>

namespace winplat::codepage {
namespace {

int count_of(size_t n) {
  if (n > static_cast<size_t>(INT_MAX)) throw std::bad_alloc();
  return static_cast<int>(n);
}

bool is_high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Bytes one code point (one unit, or a surrogate pair) takes in the code page.
size_t narrow_length(std::u16string_view unit, UINT code_page) {
  int n = WideCharToMultiByte(code_page, 0, unit.data(), static_cast<int>(unit.size()), nullptr, 0, nullptr, nullptr);
  return n > 0 ? static_cast<size_t>(n) : 0;
}

}  // namespace

std::u16string to_wide(std::string_view text, UINT code_page) {
  if (text.empty()) return {};
  int length = count_of(text.size());
  int n = MultiByteToWideChar(code_page, 0, text.data(), length, nullptr, 0);
  if (n <= 0) return {};
  std::u16string out(static_cast<size_t>(n), u'\0');
  n = MultiByteToWideChar(code_page, 0, text.data(), length, out.data(), n);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

std::string to_narrow(std::u16string_view text, UINT code_page) {
  if (text.empty()) return {};
  int length = count_of(text.size());
  int n = WideCharToMultiByte(code_page, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return {};
  std::string out(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(code_page, 0, text.data(), length, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n > 0 ? n : 0));
  return out;
}

std::u16string to_wide(const CHAR* text, UINT code_page) {
  return text ? to_wide(std::string_view(text), code_page) : std::u16string();
}

std::string to_narrow(const WCHAR* text, UINT code_page) {
  return text ? to_narrow(std::u16string_view(text), code_page) : std::string();
}

WideArg::WideArg(const CHAR* text, UINT code_page) {
  if (text) text_ = to_wide(std::string_view(text), code_page);
}

size_t fitting_units(std::u16string_view text, size_t bytes, UINT code_page) {
  size_t units = 0, used = 0;
  while (units < text.size()) {
    size_t step = is_high_surrogate(text[units]) && units + 1 < text.size() ? 2 : 1;
    size_t more = narrow_length(text.substr(units, step), code_page);
    if (used + more > bytes) break;
    used += more;
    units += step;
  }
  return units;
}

Fitted narrow_into(std::u16string_view text, CHAR* field, size_t size, UINT code_page) {
  Fitted fit;
  if (!field || size == 0) return fit;
  size_t room = size - 1, units = fitting_units(text, room, code_page);
  std::string narrow = to_narrow(text.substr(0, units), code_page);
  fit.bytes = narrow.size() < room ? narrow.size() : room;
  std::memcpy(field, narrow.data(), fit.bytes);
  field[fit.bytes] = '\0';
  fit.complete = units == text.size();
  return fit;
}

}  // namespace winplat::codepage
