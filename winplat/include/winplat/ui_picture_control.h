// A picture of any window of this process: the window and its visible descendants drawn plainly
// (frames, texts in the window's font, check marks, selections, tabs, ticks, icons and bitmaps), for
// test failures, the README and tools. Not part of the Windows API.
#pragma once
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace winplat {

struct WindowPicture {
  int width = 0, height = 0;
  POINT client{};                // where the window's client area starts in the picture
  std::vector<uint32_t> pixels;  // 0x00RRGGBB, rows top first
  uint32_t at(int x, int y) const {
    return x < 0 || y < 0 || x >= width || y >= height ? 0 : pixels[static_cast<size_t>(y) * width + x];
  }
};

// A top-level window with a caption gets a frame and a title bar around its client area. nullopt with
// ERROR_INVALID_WINDOW_HANDLE for a window that does not exist here.
WINPLAT_EXPORT std::optional<WindowPicture> DrawWindowPicture(HWND hwnd);
// The same as a PNG file (a host path); false with the last error set when it cannot be written.
WINPLAT_EXPORT bool WriteWindowPicture(HWND hwnd, const std::filesystem::path& png);

// A window of any process of the machine: the message below is posted to it (integer parameters cross
// processes) and the window's own process writes its picture; this waits up to `ms` (real time) for
// the file and moves it to `png`. false with ERROR_TIMEOUT when the window's thread does not answer.
WINPLAT_EXPORT bool RequestWindowPicture(HWND hwnd, const std::filesystem::path& png, DWORD ms);
// wParam: a token naming the file <machine root>/ui/shots/<token>.png the picture is written to.
constexpr UINT kPictureRequestMessage = 0x03F1;

}  // namespace winplat
