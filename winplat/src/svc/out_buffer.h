// Records handed out with their strings in the same caller buffer: fixed parts from the front,
// strings packed from the back, as the service API lays them out.
#pragma once
#include <windows.h>

#include <cstring>
#include <string>

namespace winplat::svc {

class OutBuffer {
 public:
  OutBuffer(LPBYTE base, DWORD size) : base_(base), front_(0), back_(size & ~1u) {}

  // Room for `fixed` bytes at the front and `chars` characters at the back.
  bool fits(size_t fixed, size_t chars) const { return base_ && front_ + fixed + chars * sizeof(WCHAR) <= back_; }
  void* take_front(size_t fixed) {
    void* p = base_ + front_;
    front_ += fixed;
    return p;
  }
  // Copies text (with its terminator; two for a multi-string already ending in one) to the back.
  LPWSTR put(const std::u16string& text) {
    back_ -= (text.size() + 1) * sizeof(WCHAR);
    back_ &= ~static_cast<size_t>(1);
    auto* p = reinterpret_cast<LPWSTR>(base_ + back_);
    std::memcpy(p, text.data(), text.size() * sizeof(WCHAR));
    p[text.size()] = 0;
    return p;
  }

 private:
  LPBYTE base_;
  size_t front_, back_;
};

inline size_t chars_of(const std::u16string& s) { return s.size() + 1; }

}  // namespace winplat::svc
