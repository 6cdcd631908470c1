#include "blob_writer.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "resources/resource_blob.h"

namespace orbrc {
namespace {

namespace rsrc = winplat::rsrc;

// String ids go once into the name area; the field holds kNameIsString | offset.
class NameArea {
 public:
  uint32_t field(const ResName& n) {
    if (n.is_id) return n.id;
    auto it = offsets_.find(n.name);
    if (it != offsets_.end()) return it->second;
    uint32_t f = rsrc::kNameIsString | static_cast<uint32_t>(bytes_.size());
    bytes_.u16(static_cast<uint32_t>(n.name.size()));
    for (char16_t c : n.name) bytes_.u16(c);
    offsets_[n.name] = f;
    return f;
  }
  std::vector<uint8_t>& data() { return bytes_.data(); }

 private:
  Bytes bytes_;
  std::map<std::u16string, uint32_t> offsets_;
};

}  // namespace

std::vector<uint8_t> build_blob(const std::vector<Resource>& resources) {
  NameArea names;
  std::vector<uint32_t> types, ids;
  for (const auto& r : resources) {
    types.push_back(names.field(r.type));
    ids.push_back(names.field(r.name));
  }
  const size_t entries = rsrc::kHeaderSize;
  const size_t names_at = entries + resources.size() * rsrc::kEntrySize;
  const size_t names_size = names.data().size();
  size_t data_at = (names_at + names_size + rsrc::kDataAlign - 1) & ~(rsrc::kDataAlign - 1);

  Bytes body;  // entries, names, then data
  std::vector<uint8_t> data;
  for (size_t i = 0; i < resources.size(); ++i) {
    size_t offset = data_at + data.size();
    body.u32(types[i]);
    body.u32(ids[i]);
    body.u16(resources[i].lang);
    body.u16(0);
    body.u32(static_cast<uint32_t>(offset));
    body.u32(static_cast<uint32_t>(resources[i].data.size()));
    data.insert(data.end(), resources[i].data.begin(), resources[i].data.end());
    while (data.size() % rsrc::kDataAlign) data.push_back(0);
  }
  body.bytes(names.data());
  while ((entries + body.size()) % rsrc::kDataAlign) body.u8(0);
  body.bytes(data);

  Bytes out;
  for (char c : rsrc::kMagic) out.u8(static_cast<uint8_t>(c));
  out.u32(static_cast<uint32_t>(entries + body.size()));
  out.u32(static_cast<uint32_t>(resources.size()));
  out.u32(static_cast<uint32_t>(entries));
  out.u32(static_cast<uint32_t>(names_at));
  out.u32(static_cast<uint32_t>(names_size));
  out.u32(0);
  out.bytes(body.data());
  return std::move(out.data());
}

std::string blob_source(const std::vector<uint8_t>& blob, const std::string& origin) {
  std::string s;
  s += "// Resources compiled by orbrc from " + origin + ". Generated: do not edit.\n";
  s += "#include <cstddef>\n\nnamespace {\n";
  s += "alignas(16) __attribute__((section(\"" + std::string(rsrc::kSectionName) +
       "\"), used)) const unsigned char kResources[] = {";
  char hex[8];
  for (size_t i = 0; i < blob.size(); ++i) {
    if (i % 16 == 0) s += "\n   ";
    (void)std::snprintf(hex, sizeof hex, " 0x%02x,", blob[i]);
    s += hex;
  }
  s += "\n};\n}  // namespace\n\n";
  s += "extern \"C\" __attribute__((visibility(\"default\"))) const void* " + std::string(rsrc::kAccessorSymbol) +
       "(std::size_t* size) {\n  *size = sizeof kResources;\n  return kResources;\n}\n";
  return s;
}

}  // namespace orbrc
