// A picture asked for by another process: the window's process writes it under the machine's ui/shots
// folder by the asker's token, and the asker moves it where it wants it.
#include "user/picture/picture_request.h"

#include <winplat/control.h>
#include <winplat/ui_picture_control.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "base/api_edge.h"

namespace winplat::picture {

// Both processes derive the path from the token alone, so no path has to travel in the message.
// The token is padded to 16 hex digits, which fits the buffer with the extension.
std::filesystem::path request_path(WPARAM token) {
  char name[32];
  std::snprintf(name, sizeof name, "%016llx.png", static_cast<unsigned long long>(token));
  return MachineRoot() / "ui" / "shots" / name;
}

LRESULT answer_picture_request(HWND h, WPARAM token) {
  HWND top = GetAncestor(h, GA_ROOT);
  std::error_code ec;
  std::filesystem::path path = request_path(token);
  std::filesystem::create_directories(path.parent_path(), ec);
  return WriteWindowPicture(top ? top : h, path) ? TRUE : FALSE;
}

}  // namespace winplat::picture

namespace winplat {

bool RequestWindowPicture(HWND hwnd, const std::filesystem::path& png, DWORD ms) {
  return edge::call("RequestWindowPicture", false, [&]() -> bool {
    static std::atomic<unsigned> serial{0};
    // The process id in the upper half separates askers and the serial separates one asker's
    // requests. Process 0x1234's first file is 0000123400000001.png. This needs a 64-bit WPARAM.
    WPARAM token = (static_cast<WPARAM>(GetCurrentProcessId()) << 32) | ++serial;
    std::filesystem::path made = picture::request_path(token);
    // Posting does not wait for the window, so the handler's result is not seen here; the file's
    // appearance is the only answer.
    if (!PostMessageW(hwnd, kPictureRequestMessage, token, 0)) return false;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::error_code ec;
    while (!std::filesystem::exists(made, ec)) {
      // The deadline is tested after looking for the file, so even a wait of 0 looks once.
      if (std::chrono::steady_clock::now() >= until) throw edge::Failure{ERROR_TIMEOUT};
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A rename can fail when the target is on another volume, so a copy is tried next. The remove
    // is not given ec, which leaves the copy's result for the check below.
    std::filesystem::rename(made, png, ec);
    if (ec) {
      std::filesystem::copy_file(made, png, std::filesystem::copy_options::overwrite_existing, ec);
      std::filesystem::remove(made);
    }
    if (ec) throw edge::Failure{ERROR_WRITE_FAULT};
    return true;
  });
}

}  // namespace winplat
