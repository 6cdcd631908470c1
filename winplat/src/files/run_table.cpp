#include "files/run_table.h"

#include <unistd.h>

#include <fcntl.h>

#include "base/file_lock.h"
#include "base/machine.h"

namespace fs = std::filesystem;

namespace winplat::files {
namespace {


std::vector<std::string> read_lines(int fd) {
  std::string text;
  char buf[8192];
  off_t at = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buf, sizeof buf, at);
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
    at += n;
  }
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) break;  // a torn last line is dropped
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

void write_lines(int fd, const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& l : lines) text += l + '\n';
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
    // The table keeps stale bytes past the end only if truncation fails; readers drop torn lines.
  }
}

}  // namespace

fs::path run_table_path(const char* name) { return machine::run_dir() / name; }

bool update_run_table(const fs::path& table, const std::function<bool(std::vector<std::string>&)>& edit) {
  std::error_code ec;
  fs::create_directories(table.parent_path(), ec);
  FileLock file(table, O_RDWR | O_CREAT);
  if (file.fd() < 0) {
    std::vector<std::string> none;
    edit(none);
    return false;
  }
  std::vector<std::string> lines = read_lines(file.fd());
  if (edit(lines)) write_lines(file.fd(), lines);
  return true;
}

}  // namespace winplat::files
