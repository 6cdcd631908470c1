#include "files/share_table.h"

#include <atomic>
#include <map>
#include <sstream>

#include "files/process_liveness.h"
#include "files/run_table.h"

namespace fs = std::filesystem;

namespace winplat::files {
namespace {

constexpr DWORD kReadRights = FILE_READ_DATA | FILE_EXECUTE;
constexpr DWORD kWriteRights = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = DELETE;

struct Entry {
  ProcessStamp owner;
  FileKey key;
  DWORD access = 0;
  DWORD share = 0;
  uint64_t serial = 0;
};

std::string format(const Entry& e) {
  std::ostringstream out;
  out << e.owner.pid << ' ' << e.owner.start << ' ' << e.key.dev << ' ' << e.key.ino << ' ' << e.access << ' '
      << e.share << ' ' << e.serial;
  return out.str();
}

bool parse(const std::string& line, Entry& e) {
  std::istringstream in(line);
  return static_cast<bool>(in >> e.owner.pid >> e.owner.start >> e.key.dev >> e.key.ino >> e.access >> e.share >>
                           e.serial);
}

// Whether either open asks for a right that the other's share mode withholds.
bool conflicts(DWORD access_a, DWORD share_a, DWORD access_b, DWORD share_b) {
  auto denies = [](DWORD access, DWORD share) {
    return ((access & kReadRights) && !(share & FILE_SHARE_READ)) ||
           ((access & kWriteRights) && !(share & FILE_SHARE_WRITE)) ||
           ((access & kDeleteRights) && !(share & FILE_SHARE_DELETE));
  };
  return denies(access_a, share_b) || denies(access_b, share_a);
}

// Drops entries of ended processes; ERROR_SHARING_VIOLATION when a live one conflicts.
DWORD scan(std::vector<std::string>& lines, const FileKey& key, DWORD access, DWORD share, bool& changed) {
  DWORD result = ERROR_SUCCESS;
  std::vector<std::string> kept;
  std::map<std::pair<int, uint64_t>, bool> alive;  // one look at each process per scan
  auto is_alive = [&](const ProcessStamp& p) {
    auto [it, fresh] = alive.try_emplace({p.pid, p.start}, false);
    if (fresh) it->second = process_alive(p);
    return it->second;
  };
  for (auto& line : lines) {
    Entry e;
    if (!parse(line, e) || !is_alive(e.owner)) {
      changed = true;
      continue;
    }
    if (e.key == key && conflicts(access, share, e.access, e.share)) result = ERROR_SHARING_VIOLATION;
    kept.push_back(std::move(line));
  }
  lines = std::move(kept);
  return result;
}

std::atomic<uint64_t> g_serial{1};

}  // namespace

DWORD map_generic_access(DWORD access) {
  if (access & GENERIC_READ) access |= FILE_GENERIC_READ;
  if (access & GENERIC_WRITE) access |= FILE_GENERIC_WRITE;
  if (access & GENERIC_EXECUTE) access |= FILE_GENERIC_EXECUTE;
  if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) access |= FILE_ALL_ACCESS;
  return access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
}

OpenShare::~OpenShare() {
  ProcessStamp self = current_process_stamp();
  update_run_table(table_, [&](std::vector<std::string>& lines) {
    std::erase_if(lines, [&](const std::string& line) {
      Entry e;
      return parse(line, e) && e.owner == self && e.serial == serial_;
    });
    return true;
  });
}

DWORD share_open(const FileKey& key, DWORD access, DWORD share, std::unique_ptr<OpenShare>& entry) {
  entry.reset();
  access = map_generic_access(access);
  if (!(access & (kReadRights | kWriteRights | kDeleteRights))) return ERROR_SUCCESS;
  fs::path table = run_table_path("open_files");
  Entry mine{current_process_stamp(), key, access, share, g_serial++};
  DWORD result = ERROR_SUCCESS;
  update_run_table(table, [&](std::vector<std::string>& lines) {
    bool changed = false;
    result = scan(lines, key, access, share, changed);
    if (result == ERROR_SUCCESS) {
      lines.push_back(format(mine));
      changed = true;
    }
    return changed;
  });
  if (result == ERROR_SUCCESS) entry = std::make_unique<OpenShare>(table, mine.serial);
  return result;
}

DWORD share_open(const fs::path& host, DWORD access, DWORD share, std::unique_ptr<OpenShare>& entry) {
  entry.reset();
  auto info = host_info(host);
  if (!info) return ERROR_FILE_NOT_FOUND;
  return share_open(info->key, access, share, entry);
}

DWORD share_check(const FileKey& key, DWORD access, DWORD share) {
  access = map_generic_access(access);
  if (!(access & (kReadRights | kWriteRights | kDeleteRights))) return ERROR_SUCCESS;
  DWORD result = ERROR_SUCCESS;
  update_run_table(run_table_path("open_files"), [&](std::vector<std::string>& lines) {
    bool changed = false;
    result = scan(lines, key, access, share, changed);
    return changed;
  });
  return result;
}

}  // namespace winplat::files
