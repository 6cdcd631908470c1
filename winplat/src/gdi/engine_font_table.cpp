// Windows face names and the installed faces that stand in for them.
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "base/utf16.h"
#include "gdi/engine_font.h"

namespace winplat::engine {
namespace {

constexpr const char* kSystemFontFolder = "/usr/share/fonts";

struct FaceFiles {
  std::vector<std::u16string_view> names;
  std::vector<const char*> regular, bold;  // first installed wins
};

// Proportional Japanese faces get the proportional IPA files, the fixed-pitch ones as fallback.
const std::vector<FaceFiles>& face_table() {
  static const std::vector<FaceFiles> table = {
      {{u"ＭＳ 明朝", u"MS Mincho"}, {"ipam.ttf"}, {}},
      {{u"ＭＳ Ｐ明朝", u"MS PMincho"}, {"ipamp.ttf", "ipam.ttf"}, {}},
      {{u"ＭＳ ゴシック", u"MS Gothic"}, {"ipag.ttf"}, {}},
      {{u"ＭＳ Ｐゴシック", u"MS PGothic"}, {"ipagp.ttf", "ipag.ttf"}, {}},
      {{u"Courier", u"Courier New"}, {"DejaVuSansMono.ttf"}, {"DejaVuSansMono-Bold.ttf"}},
      {{u"Times New Roman"}, {"DejaVuSerif.ttf"}, {"DejaVuSerif-Bold.ttf"}},
      {{u"Arial", u"Helvetica", u"Tahoma", u"Segoe UI"}, {"DejaVuSans.ttf"}, {"DejaVuSans-Bold.ttf"}},
  };
  return table;
}

const FaceFiles& files_of(std::u16string_view face) {
  for (const auto& f : face_table())
    for (auto name : f.names)
      if (equal_nocase(name, face)) return f;
  return face_table().back();
}

struct Folder {
  std::mutex lock;
  std::string path = kSystemFontFolder;
  std::map<std::string, std::string> found;  // file name -> full path
  bool scanned = false;
};

Folder& folder() {
  static auto* f = new Folder;
  return *f;
}

std::string locate(const char* name) {
  auto& f = folder();
  std::lock_guard g(f.lock);
  if (!f.scanned) {
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(f.path, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) f.found.emplace(it->path().filename().string(), it->path().string());
    f.scanned = true;
  }
  auto it = f.found.find(name);
  return it == f.found.end() ? std::string() : it->second;
}

}  // namespace

std::string FontFileFor(std::u16string_view face, LONG weight) {
  const auto& files = files_of(face);
  if (weight >= FW_SEMIBOLD)
    for (auto name : files.bold)
      if (auto path = locate(name); !path.empty()) return path;
  for (auto name : files.regular)
    if (auto path = locate(name); !path.empty()) return path;
  return {};
}

void SetFontFolder(const std::string& path) {
  auto& f = folder();
  std::lock_guard g(f.lock);
  f.path = path.empty() ? kSystemFontFolder : path;
  f.found.clear();
  f.scanned = false;
}

}  // namespace winplat::engine
