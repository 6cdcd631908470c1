#include "profile/profile_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/file_lock.h"
#include "base/paths.h"
#include "base/utf16.h"
#include "core/codepage_text.h"

namespace winplat::profile {
namespace {

enum class Encoding { kAnsi, kUtf16 };

// The profile file, shared by readers and held by one writer.
class LockedFile : public FileLock {
 public:
  LockedFile(const std::filesystem::path& file, bool write)
      : FileLock(file, write ? (O_RDWR | O_CREAT) : O_RDONLY, write ? Mode::kExclusive : Mode::kShared) {}

  std::string read_all() const {
    std::string out;
    char buf[8192];
    for (off_t at = 0;;) {
      ssize_t n = ::pread(fd(), buf, sizeof buf, at);
      if (n <= 0) break;
      out.append(buf, static_cast<size_t>(n));
      at += n;
    }
    return out;
  }
  bool replace_all(const std::string& bytes) const {
    if (::ftruncate(fd(), 0) != 0) return false;
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = ::pwrite(fd(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
      if (n <= 0) return false;
      done += static_cast<size_t>(n);
    }
    return true;
  }
};

constexpr char kBom[] = "\xFF\xFE";

Encoding encoding_of(const std::string& bytes) {
  return bytes.size() >= 2 && bytes.compare(0, 2, kBom, 2) == 0 ? Encoding::kUtf16 : Encoding::kAnsi;
}

std::u16string decode(const std::string& bytes) {
  if (encoding_of(bytes) == Encoding::kAnsi) return codepage::to_wide(bytes, CP_ACP);
  std::u16string out((bytes.size() - 2) / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 + 2 * i]) |
                                   (static_cast<unsigned char>(bytes[3 + 2 * i]) << 8));
  return out;
}

std::string encode(std::u16string_view text, Encoding enc) {
  if (enc == Encoding::kAnsi) return codepage::to_narrow(text, CP_ACP);
  std::string out(kBom, 2);
  for (char16_t c : text) {
    out += static_cast<char>(c & 0xFF);
    out += static_cast<char>(c >> 8);
  }
  return out;
}

DWORD error_of(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
      return ERROR_DISK_FULL;
    default:
      return ERROR_WRITE_FAULT;
  }
}

bool has_path(std::u16string_view name) { return name.find_first_of(u"\\/:") != std::u16string_view::npos; }

}  // namespace

std::optional<std::filesystem::path> host_file(std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  if (!has_path(name)) return paths::to_host(u"C:\\Windows\\" + std::u16string(name));
  return paths::to_host(name);
}

LoadedProfile read_profile(const std::filesystem::path& file) {
  LockedFile f(file, false);
  if (f.fd() < 0) return {};
  return LoadedProfile{ProfileDocument::parse(decode(f.read_all())), true};
}

DWORD update_profile(const std::filesystem::path& file, const std::function<void(ProfileDocument&)>& edit) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    // Deleting from a file that is not there leaves no empty file behind.
    ProfileDocument empty;
    edit(empty);
    if (empty.serialize().empty()) return ERROR_SUCCESS;
  }
  LockedFile f(file, true);
  if (f.fd() < 0) return error_of(f.error());
  std::string bytes = f.read_all();
  Encoding enc = encoding_of(bytes);
  std::u16string before = decode(bytes);
  ProfileDocument doc = ProfileDocument::parse(before);
  edit(doc);
  std::u16string after = doc.serialize();
  if (after == before) return ERROR_SUCCESS;
  return f.replace_all(encode(after, enc)) ? ERROR_SUCCESS : error_of(errno);
}

}  // namespace winplat::profile
