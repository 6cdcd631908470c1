// CommonPropertySheetUIW: each call is kept for tests; it runs the sheet engine, or answers with the
// result a test chose.
#include <compstui.h>
#include <windows.h>
#include <winplat/compstui_control.h>

#include <mutex>
#include <utility>

#include "base/api_edge.h"
#include "compstui/sheet_engine.h"
#include "modules/virtual_modules.h"

namespace {

struct Recorder {
  std::mutex lock;
  std::vector<winplat::PropertySheetCall> calls;
  LONG result = 0;
  DWORD sheet_result = CPSUI_CANCEL;
  size_t header_bytes = 0;
  bool answer_chosen = false;
};

Recorder& recorder() {
  static Recorder* r = new Recorder;  // used until the process ends
  return *r;
}

}  // namespace

LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI, LPARAM lParam, LPDWORD pResult) {
  return winplat::edge::call("CommonPropertySheetUIW", ERR_CPSUI_GETLASTERROR, [&]() -> LONG {
    if (!pfnPropSheetUI) throw winplat::edge::Failure{ERROR_INVALID_PARAMETER};
    Recorder& r = recorder();
    {
      std::lock_guard guard(r.lock);
      winplat::PropertySheetCall call{hWndOwner, pfnPropSheetUI, lParam, {}};
      if (r.header_bytes && lParam) {
        const BYTE* header = reinterpret_cast<const BYTE*>(lParam);
        call.header.assign(header, header + r.header_bytes);
      }
      r.calls.push_back(std::move(call));
      if (r.answer_chosen) {
        if (pResult) *pResult = r.sheet_result;
        return r.result;
      }
    }
    return winplat::compstui::run_sheet(hWndOwner, pfnPropSheetUI, lParam, pResult);
  });
}

namespace winplat {

std::vector<PropertySheetCall> PropertySheetCalls() {
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  return r.calls;
}

void ClearPropertySheetCalls() {
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  r.calls.clear();
  r.result = 0;
  r.sheet_result = CPSUI_CANCEL;
  r.header_bytes = 0;
  r.answer_chosen = false;
  compstui::clear_records();
}

void SetPropertySheetAnswer(LONG result, DWORD sheet_result) {
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  r.result = result;
  r.sheet_result = sheet_result;
  r.answer_chosen = true;
}

void SetPropertySheetHeaderCopy(size_t bytes) {
  Recorder& r = recorder();
  std::lock_guard guard(r.lock);
  r.header_bytes = bytes;
}

}  // namespace winplat

namespace {

const bool g_compstui = winplat::modules::register_virtual_exports(
    u"compstui.dll", {{"CommonPropertySheetUIW", &CommonPropertySheetUIW}});

}  // namespace
