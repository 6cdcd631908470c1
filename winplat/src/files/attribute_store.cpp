#include "files/attribute_store.h"

#include <cstdio>
#include <sstream>

#include "files/file_times.h"
#include "files/run_table.h"

namespace winplat::files {
namespace {

using Record = AttributeSnapshot::Record;

struct Line {
  FileKey key;
  Record rec;
};

// The descriptor travels as hex; a line without that field has none.
std::vector<BYTE> from_hex(const std::string& hex) {
  std::vector<BYTE> out;
  if (hex.size() % 2) return out;
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned v = 0;
    if (std::sscanf(hex.c_str() + i, "%2x", &v) != 1) return {};
    out.push_back(static_cast<BYTE>(v));
  }
  return out;
}

bool parse(const std::string& text, Line& out) {
  std::istringstream in(text);
  if (!(in >> out.key.dev >> out.key.ino >> out.rec.btime_ns >> out.rec.attributes >> out.rec.creation)) return false;
  std::string hex;
  if (in >> hex) out.rec.descriptor = from_hex(hex);
  return true;
}

std::string format(const Line& l) {
  std::ostringstream out;
  out << l.key.dev << ' ' << l.key.ino << ' ' << l.rec.btime_ns << ' ' << l.rec.attributes << ' ' << l.rec.creation;
  if (!l.rec.descriptor.empty()) {
    out << ' ';
    char hex[3];
    for (BYTE b : l.rec.descriptor) {
      std::snprintf(hex, sizeof hex, "%02x", b);
      out << hex;
    }
  }
  return out.str();
}

bool matches(const Record& r, const HostInfo& info) {
  return r.btime_ns == 0 || info.btime_ns == 0 || r.btime_ns == info.btime_ns;
}

DWORD default_attributes(const HostInfo& info) { return info.is_dir ? 0 : FILE_ATTRIBUTE_ARCHIVE; }

// Read-modify-write of one file's record; the record is dropped when it says nothing beyond the defaults.
template <class Edit>
void edit_record(const HostInfo& info, bool fresh, Edit edit) {
  update_run_table(run_table_path("file_attributes"), [&](std::vector<std::string>& lines) {
    Line mine{info.key, Record{info.btime_ns, default_attributes(info), 0, {}}};
    std::erase_if(lines, [&](const std::string& text) {
      Line l;
      if (!parse(text, l) || l.key != info.key) return false;
      if (!fresh && matches(l.rec, info)) mine.rec = l.rec;
      return true;
    });
    mine.rec.btime_ns = info.btime_ns;
    edit(mine.rec);
    if (mine.rec.attributes != default_attributes(info) || mine.rec.creation != 0 || !mine.rec.descriptor.empty())
      lines.push_back(format(mine));
    return true;
  });
}

}  // namespace

AttributeSnapshot::AttributeSnapshot() {
  update_run_table(run_table_path("file_attributes"), [&](std::vector<std::string>& lines) {
    for (const auto& text : lines) {
      Line l;
      if (parse(text, l)) records_[l.key] = l.rec;
    }
    return false;
  });
}

const Record* AttributeSnapshot::find(const HostInfo& info) const {
  auto it = records_.find(info.key);
  return it != records_.end() && matches(it->second, info) ? &it->second : nullptr;
}

DWORD AttributeSnapshot::attributes(const HostInfo& info) const {
  const Record* r = find(info);
  DWORD bits = (r ? r->attributes : default_attributes(info)) & kSettableAttributes;
  if (info.is_dir) return bits | FILE_ATTRIBUTE_DIRECTORY;
  return bits ? bits : FILE_ATTRIBUTE_NORMAL;
}

uint64_t AttributeSnapshot::creation_time(const HostInfo& info) const {
  const Record* r = find(info);
  if (r && r->creation) return r->creation;
  return filetime_from_unix_ns(info.btime_ns ? info.btime_ns : info.mtime_ns);
}

std::vector<BYTE> AttributeSnapshot::descriptor(const HostInfo& info) const {
  const Record* r = find(info);
  return r ? r->descriptor : std::vector<BYTE>{};
}

void store_descriptor(const HostInfo& info, const std::vector<BYTE>& descriptor) {
  edit_record(info, false, [&](Record& r) { r.descriptor = descriptor; });
}

void store_attributes(const HostInfo& info, DWORD attributes) {
  edit_record(info, false, [&](Record& r) { r.attributes = attributes & kSettableAttributes; });
}

void store_new_file(const HostInfo& info, DWORD attributes) {
  edit_record(info, true, [&](Record& r) { r.attributes = attributes & kSettableAttributes; });
}

void store_creation_time(const HostInfo& info, uint64_t filetime) {
  edit_record(info, false, [&](Record& r) { r.creation = filetime; });
}

void forget_file(const FileKey& key) {
  update_run_table(run_table_path("file_attributes"), [&](std::vector<std::string>& lines) {
    size_t before = lines.size();
    std::erase_if(lines, [&](const std::string& text) {
      Line l;
      return parse(text, l) && l.key == key;
    });
    return lines.size() != before;
  });
}

}  // namespace winplat::files
