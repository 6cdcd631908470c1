// The modal runs of this process as the tool waits for them. While a watch lives, the tool answers the
// About box itself (the machine's rules are not asked); every other dialog and message box stays the
// rules' (and the modal guard ends one nobody answers).
#pragma once
#include <windows.h>

#include <atomic>
#include <string_view>

namespace ui_pictures {

// Real milliseconds a shown window is waited for; never reached when the library shows it.
constexpr DWORD kShowWaitMs = 10000;

class ModalWatch {
 public:
  ModalWatch();
  ~ModalWatch();
  ModalWatch(const ModalWatch&) = delete;
  ModalWatch& operator=(const ModalWatch&) = delete;

  // The shown window of an open run of `kind` ("propertysheet", "dialog") made from template `source`
  // ("#121"; empty: any); nullptr after `ms` or as soon as `over` is set (the run's caller returned).
  static HWND WaitFor(std::string_view kind, std::u16string_view source, DWORD ms, const std::atomic<bool>& over);
};

}  // namespace ui_pictures
