// Which file CreateProcessW starts: the application name as given, or the command line's first token
// with ".exe" added to a bare name and searched the way Windows searches for programs.
#include <cstring>
#include <fstream>
#include <vector>

#include "base/paths.h"
#include "base/utf16.h"
#include "core/environment_store.h"
#include "kernel/process_cmdline.h"
#include "kernel/process_launch.h"

namespace fs = std::filesystem;

namespace winplat::kernel::processes {
namespace {

bool has_directory(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

// "x" -> "x.exe"; "x." -> "x"; a name with an extension stays.
std::u16string with_extension(std::u16string name) {
  size_t base = name.find_last_of(u"\\/:");
  base = base == std::u16string::npos ? 0 : base + 1;
  if (!name.empty() && name.back() == u'.') {
    name.pop_back();
    return name;
  }
  if (name.find(u'.', base) == std::u16string::npos) name += u".exe";
  return name;
}

std::u16string folder_of(std::u16string_view path) {
  size_t slash = path.find_last_of(u'\\');
  return slash == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, slash));
}

// The folders searched for a bare program name, in Windows' order.
std::vector<std::u16string> search_folders() {
  std::vector<std::u16string> folders;
  WCHAR self[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
  if (n > 0 && n <= MAX_PATH) folders.push_back(folder_of(std::u16string_view(self, n)));
  folders.push_back(paths::current_directory());
  folders.push_back(u"C:\\Windows\\System32");
  folders.push_back(u"C:\\Windows\\System");
  folders.push_back(u"C:\\Windows");
  std::u16string path = environment::expand(environment::get(u"PATH").value_or(u""));
  for (size_t i = 0; i <= path.size();) {
    size_t end = path.find(u';', i);
    if (end == std::u16string::npos) end = path.size();
    if (end > i) folders.push_back(path.substr(i, end - i));
    i = end + 1;
  }
  return folders;
}

enum class Found { kFile, kFolder, kMissing, kNoFolder };

Found look(std::u16string_view windows_path, Program& out) {
  auto full = paths::full_path(windows_path);
  auto host = full ? paths::to_host(*full) : std::nullopt;
  if (!host) return Found::kNoFolder;
  std::error_code ec;
  if (fs::is_directory(*host, ec)) return Found::kFolder;
  if (fs::is_regular_file(*host, ec)) {
    out = {*full, *host};
    return Found::kFile;
  }
  return fs::is_directory(host->parent_path(), ec) ? Found::kMissing : Found::kNoFolder;
}

Found look_for(const std::u16string& name, Program& out) {
  if (has_directory(name)) return look(name, out);
  for (const auto& folder : search_folders())
    if (look(folder + u"\\" + name, out) == Found::kFile) return Found::kFile;
  return Found::kMissing;
}

#if defined(__aarch64__)
constexpr uint16_t kMachine = 183;  // EM_AARCH64
#else
constexpr uint16_t kMachine = 62;  // EM_X86_64
#endif

template <class T>
T read_le(const std::vector<char>& b, size_t at) {
  T v{};
  if (at + sizeof(T) <= b.size()) std::memcpy(&v, b.data() + at, sizeof(T));
  return v;
}

// A 64-bit program for this processor: a fixed-address executable, or a position-independent one
// (a shared object that names a program interpreter; a library names none).
bool is_program(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> head(64);
  if (!in.read(head.data(), 64)) return false;
  if (std::memcmp(head.data(),
                  "\x7f"
                  "ELF",
                  4) != 0 ||
      head[4] != 2 || head[5] != 1)
    return false;
  auto type = read_le<uint16_t>(head, 16);
  if (read_le<uint16_t>(head, 18) != kMachine) return false;
  if (type == 2) return true;   // ET_EXEC
  if (type != 3) return false;  // ET_DYN
  auto phoff = read_le<uint64_t>(head, 32);
  auto phentsize = read_le<uint16_t>(head, 54);
  auto phnum = read_le<uint16_t>(head, 56);
  if (phentsize < 4 || phnum == 0 || phnum > 256) return false;
  std::vector<char> table(static_cast<size_t>(phentsize) * phnum);
  in.seekg(static_cast<std::streamoff>(phoff));
  if (!in.read(table.data(), static_cast<std::streamsize>(table.size()))) return false;
  for (size_t i = 0; i < phnum; ++i)
    if (read_le<uint32_t>(table, i * phentsize) == 3) return true;  // PT_INTERP
  return false;
}

DWORD error_of(Found f) {
  switch (f) {
    case Found::kFile:
      return ERROR_SUCCESS;
    case Found::kFolder:
      return ERROR_ACCESS_DENIED;
    case Found::kMissing:
      return ERROR_FILE_NOT_FOUND;
    case Found::kNoFolder:
      return ERROR_PATH_NOT_FOUND;
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace

DWORD find_program(LPCWSTR application_name, std::u16string_view command_line, Program& out) {
  Found found = Found::kMissing;
  if (application_name) {
    found = look(wview(application_name), out);
  } else {
    auto candidates = program_candidates(command_line);
    for (size_t i = 0; i < candidates.size(); ++i) {
      Found f = look_for(with_extension(candidates[i]), out);
      if (i == 0 || f == Found::kFile) found = f;
      if (f == Found::kFile) break;
    }
  }
  if (found != Found::kFile) return error_of(found);
  return is_program(out.host) ? ERROR_SUCCESS : ERROR_BAD_EXE_FORMAT;
}

}  // namespace winplat::kernel::processes
