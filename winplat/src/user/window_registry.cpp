/*
 * Lets processes see each other's top-level windows through small files, one per window, in a
 * shared folder. Publishing copies a window's state under the dispatcher lock, then writes the
 * record with the lock released; a later change writes it anew, and destruction removes it.
 * Readers parse a record, ignore those of their own process and delete those left by a dead one.
 * The foreground window's handle is kept in the same folder, in a file whose name the listing
 * passes over.
 */
#include "user/window_registry.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/machine.h"
#include "base/utf16.h"
#include "kernel/thread_state.h"
#include "user/user_state.h"

namespace fs = std::filesystem;

namespace winplat::user {
namespace {

fs::path folder() { return machine::run_dir() / "windows"; }

std::string name_of(HWND h) {
  char buf[24];
  // Always 16 lowercase digits, padded with zeros: handle 0x1a becomes 000000000000001a. The
  // readers below accept exactly this form.
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(h)));
  return buf;
}

// Lines: "pid start tid style exstyle left top right bottom", the class, the title (UTF-8, one line each).
std::string encode(const PublishedWindow& w) {
  std::ostringstream out;
  out << w.process.pid << ' ' << w.process.start << ' ' << w.tid << ' ' << w.style << ' ' << w.ex_style << ' '
      << w.rect.left << ' ' << w.rect.top << ' ' << w.rect.right << ' ' << w.rect.bottom << '\n';
  auto one_line = [](std::u16string s) {
    // A line break inside a class name or title would shift the lines after it, so it is written
    // as a space.
    std::replace(s.begin(), s.end(), u'\n', u' ');
    return to_utf8(s);
  };
  out << one_line(w.cls) << '\n' << one_line(w.title) << '\n';
  return out.str();
}

std::optional<PublishedWindow> decode(HWND h, const std::string& text) {
  std::istringstream in(text);
  PublishedWindow w;
  w.hwnd = h;
  std::string cls, title;
  if (!(in >> w.process.pid >> w.process.start >> w.tid >> w.style >> w.ex_style >> w.rect.left >> w.rect.top >>
        w.rect.right >> w.rect.bottom))
    return std::nullopt;
  // Skips the line break after the last number; without this the class would be read as an empty
  // line.
  in.ignore(1);
  if (!std::getline(in, cls)) return std::nullopt;
  // A missing title line is accepted and leaves the title empty, while a missing class line
  // rejects the record.
  std::getline(in, title);
  w.cls = from_utf8(cls);
  w.title = from_utf8(title);
  return w;
}

std::optional<PublishedWindow> read_record(const fs::path& file, HWND h) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return decode(h, text);
}

// A record of a process that has ended is removed by whoever finds it.
std::optional<PublishedWindow> live_foreign(const fs::path& file, HWND h) {
  auto w = read_record(file, h);
  if (!w) return std::nullopt;
  // Windows of this process are answered from its own state. The stamp holds a start value beside
  // the pid, so an earlier process with the same pid is not taken for this one.
  if (w->process == files::current_process_stamp()) return std::nullopt;
  if (!files::process_alive(w->process)) {
    std::error_code ec;
    // The error is ignored, since another process may have removed the same record first.
    fs::remove(file, ec);
    return std::nullopt;
  }
  return w;
}

void write_atomically(const fs::path& file, const std::string& text) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  fs::path tmp = file;
  // The thread id keeps two threads of this process from writing into the same temporary file. The
  // suffix also makes the name fail the check in foreign_windows.
  tmp += ".tmp" + std::to_string(kernel::current_thread_id());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) return;
  }
  // The block above has closed the stream by now. Renaming the finished file into place keeps
  // readers from meeting a half-written record.
  fs::rename(tmp, file, ec);
}

}  // namespace

void publish_window(HWND h) {
  std::optional<PublishedWindow> w;
  {
    auto lock = kernel::lock_dispatcher();
    auto local = find_window(h, lock);
    if (local && !local->parent && !local->destroying)
      w = PublishedWindow{h,          files::current_process_stamp(), local->tid,      local->style, local->ex_style,
                          local->rect, local->cls->name,               local->title};
  }
  // A window that is gone, has a parent or is being destroyed loses its record, so a late call
  // cannot bring one back.
  if (!w) return unpublish_window(h);
  write_atomically(folder() / name_of(h), encode(*w));
}

void republish(HWND h) {
  bool top_level = false;
  {
    auto lock = kernel::lock_dispatcher();
    auto w = find_window(h, lock);
    top_level = w && !w->parent;
  }
  if (top_level) publish_window(h);
}

void unpublish_window(HWND h) {
  std::error_code ec;
  fs::remove(folder() / name_of(h), ec);
}

std::optional<PublishedWindow> foreign_window(HWND h) {
  if (!h) return std::nullopt;
  return live_foreign(folder() / name_of(h), h);
}

std::vector<PublishedWindow> foreign_windows() {
  std::vector<PublishedWindow> out;
  std::error_code ec;
  // With the error code given, a folder that does not exist yet yields an empty list and no
  // exception.
  for (const auto& e : fs::directory_iterator(folder(), ec)) {
    std::string name = e.path().filename().string();
    // Passes over temporary files and the foreground file, and guarantees that stoull gets digits
    // that fit 64 bits.
    if (name.size() != 16 || name.find_first_not_of("0123456789abcdef") != std::string::npos) continue;
    auto h = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(name, nullptr, 16)));
    if (auto w = live_foreign(e.path(), h)) out.push_back(std::move(*w));
  }
  // Handles are the machine's serials: the newest window has the highest.
  std::sort(out.begin(), out.end(), [](const PublishedWindow& a, const PublishedWindow& b) {
    return reinterpret_cast<uintptr_t>(a.hwnd) > reinterpret_cast<uintptr_t>(b.hwnd);
  });
  return out;
}

// NULL is written as 16 zeros and reads back as NULL, so clearing the foreground needs no separate
// path.
void set_machine_foreground(HWND h) { write_atomically(folder() / "foreground", name_of(h) + "\n"); }

HWND machine_foreground() {
  std::ifstream in(folder() / "foreground");
  std::string name;
  // A missing, short or malformed entry counts as no foreground window. The handle is returned
  // without checking that its window still exists.
  if (!(in >> name) || name.size() != 16 || name.find_first_not_of("0123456789abcdef") != std::string::npos)
    return nullptr;
  return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::stoull(name, nullptr, 16)));
}

}  // namespace winplat::user
