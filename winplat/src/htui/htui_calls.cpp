// htui.dll as a recorder: no dialog is shown; each call keeps copies of what it was given (the
// caller's records are read only while the call lasts) and answers what the test chose.
#include <htui.h>
#include <winplat/htui_control.h>

#include <mutex>

#include "base/api_edge.h"
#include "modules/virtual_modules.h"

namespace {

struct Recorder {
  std::mutex lock;
  std::vector<winplat::HtuiCall> calls;
  LONG answer = 0;
};

Recorder& recorder() {
  static auto* r = new Recorder;  // used until the process ends
  return *r;
}

std::u16string text(LPCWSTR s) { return s ? std::u16string(reinterpret_cast<const char16_t*>(s)) : std::u16string(); }

LONG keep(winplat::HtuiCall call) {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  r.calls.push_back(std::move(call));
  return r.answer;
}

LONG APIENTRY HTUI_ColorAdjustmentW(LPWSTR pCallerTitle, HANDLE hDefDIB, LPWSTR pDefDIBTitle,
                                    PCOLORADJUSTMENT pColorAdjustment, BOOL ShowMonoOnly, BOOL UpdatePermission) {
  return winplat::edge::call("HTUI_ColorAdjustmentW", LONG{-1}, [&]() -> LONG {
    winplat::HtuiCall call;
    call.function = "HTUI_ColorAdjustmentW";
    call.name = text(pCallerTitle);
    call.picture = hDefDIB;
    call.picture_title = text(pDefDIBTitle);
    call.picture_title_given = pDefDIBTitle != nullptr;
    if (pColorAdjustment) call.adjustment = *pColorAdjustment;
    call.mono_only = ShowMonoOnly;
    call.update_permission = UpdatePermission;
    call.record = pColorAdjustment;
    return keep(std::move(call));
  });
}

LONG APIENTRY HTUI_DeviceColorAdjustmentW(LPWSTR pDeviceName, PDEVHTADJDATA pDevHTAdjData) {
  return winplat::edge::call("HTUI_DeviceColorAdjustmentW", LONG{-1}, [&]() -> LONG {
    winplat::HtuiCall call;
    call.function = "HTUI_DeviceColorAdjustmentW";
    call.name = text(pDeviceName);
    if (pDevHTAdjData) call.device = *pDevHTAdjData;
    call.record = pDevHTAdjData;
    return keep(std::move(call));
  });
}

const bool g_htui = winplat::modules::register_virtual_exports(
    u"htui.dll", {{"HTUI_ColorAdjustmentW", &HTUI_ColorAdjustmentW},
                  {"HTUI_DeviceColorAdjustmentW", &HTUI_DeviceColorAdjustmentW}});

}  // namespace

namespace winplat {

std::vector<HtuiCall> HtuiCalls() {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  return r.calls;
}

void ClearHtuiCalls() {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  r.calls.clear();
  r.answer = 0;
}

void SetHtuiAnswer(LONG answer) {
  Recorder& r = recorder();
  std::lock_guard g(r.lock);
  r.answer = answer;
}

}  // namespace winplat
