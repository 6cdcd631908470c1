// The resource directory that tools/orbrc embeds in a module (section ".orbrsrc", reached through the
// exported accessor winplat_module_resources) and that winplat reads from memory or from a file on
// disk. Little-endian, standard types only, so the resource compiler shares it without the platform.
//
//   header   BlobHeader (32 bytes)
//   entries  BlobEntry[entry_count] (20 bytes each)
//   names    string ids: WORD length + UTF-16 units, upper case (rc's rule), each 2-byte aligned
//   data     each resource's bytes, 8-byte aligned (dialog templates and version blocks need DWORDs)
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

namespace winplat::rsrc {

inline constexpr char kMagic[8] = {'O', 'R', 'B', 'R', 'S', 'R', 'C', '1'};
inline constexpr const char* kSectionName = ".orbrsrc";
inline constexpr const char* kAccessorSymbol = "winplat_module_resources";
inline constexpr uint32_t kNameIsString = 0x80000000u;  // type/name field: offset into the name area
inline constexpr size_t kHeaderSize = 32;
inline constexpr size_t kEntrySize = 20;
inline constexpr size_t kDataAlign = 8;

// Offsets inside BlobHeader.
inline constexpr size_t kHdrTotalSize = 8, kHdrEntryCount = 12, kHdrEntriesOffset = 16, kHdrNamesOffset = 20,
                        kHdrNamesSize = 24;
// Offsets inside BlobEntry.
inline constexpr size_t kEntType = 0, kEntName = 4, kEntLang = 8, kEntDataOffset = 12, kEntDataSize = 16;

inline uint32_t get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// One resource of a checked blob.
struct Entry {
  uint32_t type, name;  // id, or kNameIsString | offset
  uint16_t lang;
  std::span<const uint8_t> data;
};

// A validated view of a blob: every offset and length was checked against the bytes at hand.
class BlobView {
 public:
  static std::optional<BlobView> parse(std::span<const uint8_t> bytes) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    const uint8_t* h = bytes.data();
    uint64_t total = get32(h + kHdrTotalSize), count = get32(h + kHdrEntryCount);
    uint64_t entries = get32(h + kHdrEntriesOffset), names = get32(h + kHdrNamesOffset),
             names_size = get32(h + kHdrNamesSize);
    if (total > bytes.size() || entries + count * kEntrySize > total || names + names_size > total)
      return std::nullopt;
    BlobView v;
    v.bytes_ = bytes.first(total);
    v.count_ = static_cast<size_t>(count);
    v.entries_ = static_cast<size_t>(entries);
    v.names_ = static_cast<size_t>(names);
    v.names_size_ = static_cast<size_t>(names_size);
    for (size_t i = 0; i < v.count_; ++i)
      if (!v.entry_checked(i)) return std::nullopt;
    return v;
  }

  size_t size() const { return count_; }
  std::span<const uint8_t> bytes() const { return bytes_; }
  Entry entry(size_t i) const { return *entry_checked(i); }

  // The UTF-16 units of a string id (kNameIsString | offset); empty when out of range.
  std::u16string name_text(uint32_t field) const {
    size_t off = field & ~kNameIsString;
    if (off + 2 > names_size_) return {};
    size_t len = get16(bytes_.data() + names_ + off);
    if (off + 2 + len * 2 > names_size_) return {};
    std::u16string text(len, u'\0');
    const uint8_t* p = bytes_.data() + names_ + off + 2;
    for (size_t i = 0; i < len; ++i) text[i] = static_cast<char16_t>(get16(p + 2 * i));
    return text;
  }

 private:
  std::optional<Entry> entry_checked(size_t i) const {
    if (i >= count_) return std::nullopt;
    const uint8_t* e = bytes_.data() + entries_ + i * kEntrySize;
    uint64_t off = get32(e + kEntDataOffset), len = get32(e + kEntDataSize);
    if (off + len > bytes_.size()) return std::nullopt;
    Entry out{get32(e + kEntType), get32(e + kEntName), get16(e + kEntLang), bytes_.subspan(off, len)};
    for (uint32_t field : {out.type, out.name}) {
      if (!(field & kNameIsString)) continue;
      size_t noff = field & ~kNameIsString;
      if (noff + 2 > names_size_ || noff + 2 + size_t(get16(bytes_.data() + names_ + noff)) * 2 > names_size_)
        return std::nullopt;
    }
    return out;
  }

  std::span<const uint8_t> bytes_;
  size_t count_ = 0, entries_ = 0, names_ = 0, names_size_ = 0;
};

}  // namespace winplat::rsrc
