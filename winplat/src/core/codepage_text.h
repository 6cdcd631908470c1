// Text of winplat's own ANSI entry points (the ...A functions) and of the machine's narrow names, converted
// through MultiByteToWideChar/WideCharToMultiByte without flags: what does not convert becomes the code
// page's default character. None of these touch the last error.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace winplat::codepage {

// Every unit of `text`, NULs included (a REG_MULTI_SZ converts whole). Longer than an int can count:
// std::bad_alloc, as the conversion functions take int counts.
WINPLAT_EXPORT std::u16string to_wide(std::string_view text, UINT code_page = CP_ACP);
WINPLAT_EXPORT std::string to_narrow(std::u16string_view text, UINT code_page = CP_ACP);
// A NUL-terminated text; nullptr converts as "".
WINPLAT_EXPORT std::u16string to_wide(const CHAR* text, UINT code_page = CP_ACP);
WINPLAT_EXPORT std::string to_narrow(const WCHAR* text, UINT code_page = CP_ACP);

// A NUL-terminated argument of an A function as UTF-16. NULL stays NULL, so the W form reports a missing
// argument its own way.
class WINPLAT_EXPORT WideArg {
 public:
  explicit WideArg(const CHAR* text, UINT code_page = CP_ACP);
  const WCHAR* get() const { return text_ ? text_->c_str() : nullptr; }

 private:
  std::optional<std::u16string> text_;
};

// How many units of `text` begin it with whole characters (a surrogate pair is one) that take at most
// `bytes` bytes in the code page.
WINPLAT_EXPORT size_t fitting_units(std::u16string_view text, size_t bytes, UINT code_page = CP_ACP);
// `text` into a fixed field of `size` bytes, always NUL-terminated when size > 0: the whole characters
// that fit, a double-byte character never split.
struct Fitted {
  size_t bytes = 0;       // written before the terminator
  bool complete = false;  // all of `text` fitted
};
WINPLAT_EXPORT Fitted narrow_into(std::u16string_view text, CHAR* field, size_t size, UINT code_page = CP_ACP);

}  // namespace winplat::codepage
