// HtmlHelpW as a recorder: the help viewer is not shown, so every call answers NULL (no window).
#include <htmlhelp.h>
#include <winplat/help_control.h>

#include <mutex>

#include "base/api_edge.h"
#include "modules/virtual_modules.h"

namespace {

struct Recorder {
  std::mutex lock;
  std::vector<winplat::HtmlHelpCall> calls;
};

Recorder& recorder() {
  static Recorder* r = new Recorder;  // used until the process ends
  return *r;
}

// A popup's record is read while the call lasts; the caller may free it afterwards.
void keep_popup(winplat::HtmlHelpCall& call) {
  const auto* p = reinterpret_cast<const HH_POPUP*>(call.data);
  if (call.command != HH_DISPLAY_TEXT_POPUP || !p || p->cbStruct != static_cast<int>(sizeof(HH_POPUP))) return;
  HH_POPUP copy = *p;
  if (copy.pszText) call.popup_text = reinterpret_cast<const char16_t*>(copy.pszText);
  if (copy.pszFont) call.popup_font = reinterpret_cast<const char16_t*>(copy.pszFont);
  copy.pszText = nullptr;
  copy.pszFont = nullptr;
  call.popup = copy;
}

}  // namespace

WINBASEAPI HWND WINAPI HtmlHelpW(HWND hwndCaller, LPCWSTR pszFile, UINT uCommand, DWORD_PTR dwData) {
  return winplat::edge::call("HtmlHelpW", HWND{}, [&]() -> HWND {
    winplat::HtmlHelpCall call;
    call.caller = hwndCaller;
    call.command = uCommand;
    call.data = dwData;
    if (pszFile) call.file = reinterpret_cast<const char16_t*>(pszFile);
    keep_popup(call);
    Recorder& r = recorder();
    std::lock_guard g(r.lock);
    r.calls.push_back(std::move(call));
    return nullptr;
  });
}

namespace winplat {

std::vector<HtmlHelpCall> HtmlHelpCalls() {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  return r.calls;
}

void ClearHtmlHelpCalls() {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  r.calls.clear();
}

}  // namespace winplat

namespace {

const bool g_hhctrl = winplat::modules::register_virtual_exports(u"hhctrl.ocx", {{"HtmlHelpW", &HtmlHelpW}});

}  // namespace
