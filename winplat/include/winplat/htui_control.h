// The halftone colour-adjustment library as tests see it: "htui.dll" shows no dialog; each call is
// recorded with copies of what it was given and answered as chosen. Hide it with
// SetVirtualModuleHidden(u"htui.dll") (<winplat/modules_control.h>). Not part of the Windows API.
#pragma once
#include <htui.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace winplat {

struct HtuiCall {
  std::string function;  // "HTUI_ColorAdjustmentW" or "HTUI_DeviceColorAdjustmentW"
  std::u16string name;   // the caller's title, or the device's name
  HANDLE picture = nullptr;
  std::u16string picture_title;
  bool picture_title_given = false;
  std::optional<COLORADJUSTMENT> adjustment;
  BOOL mono_only = FALSE;
  BOOL update_permission = FALSE;
  const void* record = nullptr;  // the record the caller passed
  std::optional<DEVHTADJDATA> device;
};

// The calls of this process since the last clear, oldest first.
WINPLAT_EXPORT std::vector<HtuiCall> HtuiCalls();
// Forgets the calls and answers 0 again.
WINPLAT_EXPORT void ClearHtuiCalls();
// What every later call answers.
WINPLAT_EXPORT void SetHtuiAnswer(LONG answer);

}  // namespace winplat
