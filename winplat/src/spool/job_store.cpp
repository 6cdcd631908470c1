#include "spool/job_store.h"

#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

#include <winspool.h>

#include "base/file_lock.h"
#include "base/machine.h"
#include "base/utf16.h"
#include "spool/change_log.h"
#include "spool/changed_fields.h"
#include "spool/job_changes.h"

namespace fs = std::filesystem;

namespace winplat::spool::jobs {
namespace {

// An exclusive lock on <root>/spool/.lock; flock also separates threads of one process, since each
// holder opens the file anew.
class StoreLock : public FileLock {
 public:
  StoreLock() : FileLock(machine::spool_dir() / ".lock", O_CREAT | O_RDWR) {}
};

std::string id_text(DWORD id) {
  std::string s = std::to_string(id);
  return std::string(s.size() < 5 ? 5 - s.size() : 0, '0') + s;
}

fs::path record_file(DWORD id) { return machine::spool_dir() / (id_text(id) + ".SHD"); }

std::string escape(std::u16string_view text) {
  std::string out;
  for (char c : to_utf8(text)) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

std::u16string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    out += c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return from_utf8(out);
}

std::string hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

std::vector<uint8_t> unhex(std::string_view text) {
  std::vector<uint8_t> out(text.size() / 2);
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<uint8_t>(hex_digit(text[2 * i]) << 4 | hex_digit(text[2 * i + 1]));
  return out;
}

template <class T>
T number(std::string_view text) {
  T v{};
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

struct TextField {
  const char* key;
  std::u16string JobRecord::*member;
};
constexpr TextField kTextFields[] = {
    {"printer", &JobRecord::printer},       {"document", &JobRecord::document},
    {"datatype", &JobRecord::datatype},     {"user", &JobRecord::user},
    {"machine", &JobRecord::machine},       {"output", &JobRecord::output_file},
    {"statustext", &JobRecord::status_text}, {"driver", &JobRecord::driver},
    {"processor", &JobRecord::print_processor}, {"parameters", &JobRecord::parameters},
};
struct NumberField {
  const char* key;
  DWORD JobRecord::*member;
};
constexpr NumberField kNumberFields[] = {
    {"status", &JobRecord::status}, {"priority", &JobRecord::priority},
    {"pages", &JobRecord::pages},   {"printed", &JobRecord::pages_printed},
    {"session", &JobRecord::session},
};

std::string serialise(const JobRecord& r) {
  std::ostringstream out;
  out << "id=" << r.id << '\n';
  for (const auto& f : kTextFields) out << f.key << '=' << escape(r.*f.member) << '\n';
  for (const auto& f : kNumberFields) out << f.key << '=' << r.*f.member << '\n';
  out << "submitted=" << r.submitted << '\n';
  out << "devmode=" << hex(r.devmode) << '\n';
  return out.str();
}

void parse_line(JobRecord& r, std::string_view key, std::string_view value) {
  for (const auto& f : kTextFields)
    if (key == f.key) r.*f.member = unescape(value);
  for (const auto& f : kNumberFields)
    if (key == f.key) r.*f.member = number<DWORD>(value);
  if (key == "id") r.id = number<DWORD>(value);
  if (key == "submitted") r.submitted = number<uint64_t>(value);
  if (key == "devmode") r.devmode = unhex(value);
}

void read_size(JobRecord& r) {
  std::error_code ec;
  auto size = fs::file_size(data_file(r.id), ec);
  r.size = ec ? 0 : size;
}

// The record without the spool file's size.
std::optional<JobRecord> parse_record(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  JobRecord r;
  for (std::string_view rest = text; !rest.empty();) {
    size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    auto eq = line.find('=');
    if (eq != std::string_view::npos) parse_line(r, line.substr(0, eq), line.substr(eq + 1));
  }
  if (r.id == 0) return std::nullopt;
  return r;
}

std::optional<JobRecord> read_record(const fs::path& file) {
  auto r = parse_record(file);
  if (r) read_size(*r);
  return r;
}

// Every record of the machine as this process last read them, kept while the change count stays where
// it was when they were read: the count is read first, so a change during the read moves it and the
// next listing reads again. Spool file sizes change without a count and are read on every listing.
class RecordCache {
 public:
  static RecordCache& get() {
    static auto* c = new RecordCache;
    return *c;
  }
  template <class F>
  void each(F&& use) {
    std::lock_guard guard(lock_);
    std::optional<uint64_t> now = current_count();
    fs::path dir = machine::spool_dir();
    if (!now || now != count_ || dir != dir_) {
      records_ = read_all(dir);
      count_ = now;
      dir_ = dir;
    }
    for (const JobRecord& r : records_) use(r);
  }

 private:
  static std::vector<JobRecord> read_all(const fs::path& dir) {
    std::vector<JobRecord> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
      if (entry.path().extension() != ".SHD") continue;
      if (auto rec = parse_record(entry.path())) out.push_back(std::move(*rec));
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return out;
  }
  std::mutex lock_;
  std::optional<uint64_t> count_;
  fs::path dir_;
  std::vector<JobRecord> records_;
};

bool write_record(const JobRecord& r) {
  fs::path file = record_file(r.id);
  fs::path temp = file;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << serialise(r);
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, file, ec);
  if (ec) return false;
  note_change();
  return true;
}

DWORD next_id_locked() {
  fs::path counter = machine::spool_dir() / "jobid";
  DWORD last = 0;
  if (std::ifstream in(counter); in) in >> last;
  DWORD id = last + 1;
  while (id == 0 || fs::exists(record_file(id))) ++id;
  std::ofstream(counter, std::ios::trunc) << id;
  return id;
}

}  // namespace

DWORD create(JobRecord& rec) {
  std::error_code ec;
  fs::create_directories(machine::spool_dir(), ec);
  StoreLock lock;
  rec.id = next_id_locked();
  std::ofstream(data_file(rec.id), std::ios::binary | std::ios::trunc);
  if (!write_record(rec)) return 0;
  rec.size = 0;
  changes::post(PRINTER_CHANGE_ADD_JOB, rec.printer, rec.id);
  return rec.id;
}

std::optional<JobRecord> load(DWORD id) {
  if (id == 0) return std::nullopt;
  return read_record(record_file(id));
}

bool update(DWORD id, const std::function<void(JobRecord&)>& change) {
  StoreLock lock;
  auto rec = load(id);
  if (!rec) return false;
  JobRecord before = *rec;
  change(*rec);
  rec->id = id;
  if (!write_record(*rec)) return false;
  changes::post(PRINTER_CHANGE_SET_JOB, rec->printer, id, {}, job_fields_changed(before, *rec));
  return true;
}

bool remove(DWORD id) {
  StoreLock lock;
  auto rec = parse_record(record_file(id));
  std::error_code ec;
  bool existed = fs::remove(record_file(id), ec);
  fs::remove(data_file(id), ec);
  if (existed) note_change();
  if (existed && rec) changes::post(PRINTER_CHANGE_DELETE_JOB, rec->printer, id);
  return existed;
}

std::vector<JobRecord> list(std::u16string_view printer) {
  std::vector<JobRecord> out;
  RecordCache::get().each([&](const JobRecord& r) {
    if (printer.empty() || equal_nocase(r.printer, printer)) out.push_back(r);
  });
  for (JobRecord& r : out) read_size(r);
  return out;
}

size_t count(std::u16string_view printer) {
  size_t n = 0;
  RecordCache::get().each([&](const JobRecord& r) { n += printer.empty() || equal_nocase(r.printer, printer); });
  return n;
}

fs::path data_file(DWORD id) { return machine::spool_dir() / (id_text(id) + ".SPL"); }

}  // namespace winplat::spool::jobs
