// Asking each shown window of the machine for its picture.
#include "ui_shot.h"

#include <windows.h>
#include <winplat/ui_picture_control.h>

#include <string>
#include <vector>

#include "machine_report.h"

namespace orbell_machine {
namespace {

constexpr DWORD kAnswerMs = 5000;

std::vector<HWND> shown_windows() {
  std::vector<HWND> out;
  EnumWindows(
      [](HWND h, LPARAM lp) -> BOOL {
        if (IsWindowVisible(h)) reinterpret_cast<std::vector<HWND>*>(lp)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&out));
  return out;
}

std::u16string caption_of(HWND h) {
  char16_t text[256] = {};
  GetWindowTextW(h, text, 256);
  return text;
}

// The caption as a file name: path separators and other awkward characters become '_'.
std::string file_name(size_t n, const std::u16string& caption) {
  std::u16string safe;
  for (char16_t c : caption)
    safe.push_back(c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos ? u'_' : c);
  std::string name = (n < 10 ? "0" : "") + std::to_string(n);
  return safe.empty() ? name + ".png" : name + "-" + utf8(safe) + ".png";
}

}  // namespace

int write_ui_shots(const std::filesystem::path& folder, std::ostream& out) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int silent = 0;
  size_t n = 0;
  for (HWND h : shown_windows()) {
    std::u16string caption = caption_of(h);
    std::filesystem::path png = folder / file_name(++n, caption);
    if (winplat::RequestWindowPicture(h, png, kAnswerMs)) {
      out << png.string() << '\n';
    } else {
      ++silent;
      out << "\"" << utf8(caption) << "\" did not answer (error " << GetLastError() << ")\n";
    }
  }
  if (n == 0) out << "no window is shown\n";
  return silent;
}

}  // namespace orbell_machine
