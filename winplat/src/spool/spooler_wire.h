// The messages between the spooler client API and the spooler service over the pipe "\\.\pipe\spoolss":
// a request is an operation code and its fields, a reply is a Win32 error code and the fields of the
// answer. Numbers are 32-bit little-endian; texts and byte blocks carry their length first. Every field
// read is checked against what arrived.
#pragma once
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace winplat::spool::wire {

inline constexpr char16_t kPipeName[] = u"\\\\.\\pipe\\spoolss";
// The largest message either side accepts.
inline constexpr size_t kMaxMessage = 4u << 20;
// The largest block an Xcv request may carry in or ask for out.
inline constexpr DWORD kMaxXcvData = 1u << 20;

// The request fields are in spooler_request.h; the answers after the error code:
enum class Op : uint32_t {
  kEnumPorts = 1,  // count, then per port: name, monitor, description, type
  kAddPort,        // -
  kDeletePort,     // -
  kXcvOpen,        // id, granted access
  kXcvData,        // status, needed, output
  kXcvClose,       // -
  kLoadMonitor,    // -
};

class Writer {
 public:
  Writer& u32(uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes_.insert(bytes_.end(), b, b + 4);
    return *this;
  }
  Writer& text(std::u16string_view t) {
    u32(uint32_t(t.size()));
    for (char16_t c : t) {
      bytes_.push_back(uint8_t(c));
      bytes_.push_back(uint8_t(c >> 8));
    }
    return *this;
  }
  Writer& block(std::span<const uint8_t> b) {
    u32(uint32_t(b.size()));
    bytes_.insert(bytes_.end(), b.begin(), b.end());
    return *this;
  }
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool ok() const { return ok_; }
  bool at_end() const { return ok_ && pos_ == bytes_.size(); }

  uint32_t u32() {
    if (!take(4)) return 0;
    const uint8_t* b = bytes_.data() + pos_ - 4;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  std::u16string text() {
    uint32_t n = u32();
    if (!ok_ || n > (bytes_.size() - pos_) / 2) return fail<std::u16string>();
    std::u16string t(n, u'\0');
    for (uint32_t i = 0; i < n; ++i) t[i] = char16_t(bytes_[pos_ + 2 * i] | bytes_[pos_ + 2 * i + 1] << 8);
    pos_ += size_t(n) * 2;
    return t;
  }
  std::vector<uint8_t> block() {
    uint32_t n = u32();
    if (!ok_ || n > bytes_.size() - pos_) return fail<std::vector<uint8_t>>();
    std::vector<uint8_t> b(bytes_.begin() + ptrdiff_t(pos_), bytes_.begin() + ptrdiff_t(pos_ + n));
    pos_ += n;
    return b;
  }

 private:
  bool take(size_t n) {
    if (!ok_ || n > bytes_.size() - pos_) {
      ok_ = false;
      return false;
    }
    pos_ += n;
    return true;
  }
  template <class T>
  T fail() {
    ok_ = false;
    return T{};
  }

  std::span<const uint8_t> bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

}  // namespace winplat::spool::wire
