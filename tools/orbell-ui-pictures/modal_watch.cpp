#include "modal_watch.h"

#include <winplat/dialog_control.h>

#include <chrono>
#include <thread>

namespace ui_pictures {

ModalWatch::ModalWatch() {
  winplat::SetDialogObserver([](const winplat::ShownDialog& d) { return d.kind == "dialog" && d.source == u"#121"; });
}

ModalWatch::~ModalWatch() { winplat::SetDialogObserver(nullptr); }

HWND ModalWatch::WaitFor(std::string_view kind, std::u16string_view source, DWORD ms, const std::atomic<bool>& over) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!over && std::chrono::steady_clock::now() < until) {
    for (const winplat::ShownDialog& d : winplat::OpenModalDialogs())
      if (d.kind == kind && (source.empty() || d.source == source) && IsWindowVisible(d.hwnd)) return d.hwnd;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return nullptr;
}

}  // namespace ui_pictures
