// The compiled resources of one script, and a little-endian byte builder for their binary layouts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace orbrc {

struct ResName {
  bool is_id = true;
  uint16_t id = 0;
  std::u16string name;  // upper case, as rc stores string names
  bool operator==(const ResName&) const = default;
};

struct Resource {
  ResName type, name;
  uint16_t lang = 0;
  std::vector<uint8_t> data;
  Location at;
};

class Bytes {
 public:
  void u8(uint32_t v) { b_.push_back(static_cast<uint8_t>(v)); }
  void u16(uint32_t v) { u8(v), u8(v >> 8); }
  void u32(uint32_t v) { u16(v), u16(v >> 16); }
  // UTF-16 units and a terminating NUL.
  void wsz(const std::u16string& s) {
    for (char16_t c : s) u16(c);
    u16(0);
  }
  // A name or an ordinal: 0xFFFF + id, or a NUL-terminated string; `none` writes the single 0 of "absent".
  void sz_or_ord(const ResName& n) {
    if (n.is_id) {
      u16(0xFFFF);
      u16(n.id);
    } else {
      wsz(n.name);
    }
  }
  void bytes(const std::vector<uint8_t>& v) { b_.insert(b_.end(), v.begin(), v.end()); }
  void align(size_t n) {
    while (b_.size() % n) b_.push_back(0);
  }
  void patch16(size_t at, uint32_t v) {
    b_[at] = static_cast<uint8_t>(v);
    b_[at + 1] = static_cast<uint8_t>(v >> 8);
  }
  size_t size() const { return b_.size(); }
  std::vector<uint8_t>& data() { return b_; }

 private:
  std::vector<uint8_t> b_;
};

}  // namespace orbrc
