// CString: a UTF-16 string that formats with the platform's printf family and loads string resources.
#pragma once
#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  CString(LPCWSTR text) : text_(text ? text : u"") {}  // NOLINT(google-explicit-constructor)
  CString(std::u16string text) : text_(std::move(text)) {}  // NOLINT(google-explicit-constructor)

  int GetLength() const { return static_cast<int>(text_.size()); }
  bool IsEmpty() const { return text_.empty(); }
  void Empty() { text_.clear(); }
  LPCWSTR GetString() const { return text_.c_str(); }
  operator LPCWSTR() const { return text_.c_str(); }  // NOLINT(google-explicit-constructor)
  const std::u16string& str() const { return text_; }

  CString& operator=(LPCWSTR text) {
    text_ = text ? text : u"";
    return *this;
  }
  CString& operator+=(const CString& more) {
    text_ += more.text_;
    return *this;
  }
  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
  friend bool operator==(const CString& a, LPCWSTR b) { return a.text_ == (b ? b : u""); }

  // The format's output whole (no length cap); an invalid format leaves the string empty.
  void Format(LPCWSTR format, ...);
  void FormatV(LPCWSTR format, va_list args);
  // The string resource of the program's resource module; FALSE (string empty) when it does not exist.
  BOOL LoadString(UINT id);

 private:
  std::u16string text_;
};
