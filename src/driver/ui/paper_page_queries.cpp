// The paper page's two questions to the printer through the utility library: which tape is loaded
// (the list then selects it), and how much of a long-tape cartridge is left (model A). The library is
// loaded for the one call and freed after it.
#include <string>

#include "driver/common/model.h"
#include "driver/common/model_tables.h"
#include "driver/common/string_helpers.h"
#include "driver/ui/device_port_check.h"
#include "driver/ui/paper_page.h"
#include "driver/ui/tape_status_decoding.h"
#include "driver/ui/tape_status_request.h"

namespace paper {
namespace {

constexpr DWORD kTapeWidthMode = 0;
constexpr DWORD kRemainingTapeMode = 1;

#if defined(ORBELL_MODEL_A)
constexpr UINT kTapeFailureTexts[] = {417, 418};
#else
constexpr UINT kTapeFailureTexts[] = {419, 420};
#endif
constexpr UINT kRemainingFailureTexts[] = {427, 428};

constexpr int kTextChars = 512;

void ShowTexts(HWND page, const UI_CONTEXT* c, const UINT (&ids)[2]) {
  WCHAR text[2 * kTextChars] = {}, part[kTextChars] = {};
  for (UINT id : ids) {
    LoadPageString(id, part, kTextChars);
    AppendString(text, 2 * kTextChars, part);
  }
  PaperMessage(page, c, text, MB_ICONINFORMATION);
}

// The status block of one tape-width query, with the wait cursor.
bool AskTapeStatus(const UI_CONTEXT* c, BYTE* block, DWORD mode) {
  return AskTapeStatusBlock(c->printerName, block, mode, true);
}

std::u16string ListText(HWND page) {
  WCHAR text[260] = {};
  GetDlgItemTextW(page, kTapeList, text, 260);
  return text;
}

}  // namespace

void QueryLoadedTape(HWND page, UI_CONTEXT* c) {
  std::u16string before = ListText(page);
  if (CheckDevicePort(page, c)) {
    BYTE block[kTapeStatusBlockSize] = {};
    if (!AskTapeStatus(c, block, kTapeWidthMode)) {
      ShowTexts(page, c, kTapeFailureTexts);
    } else {
      int code = DecodeLoadedPaperCode(block, kTapeStatusBlockSize);
      int row = code >= 0 ? FindTapeRow(code) : -1;
      if (row >= 0) SendDlgItemMessageW(page, kTapeList, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
    }
  }
  if (ListText(page) != before) OnTapeChanged(page, c);
}

void QueryRemainingTape(HWND page, UI_CONTEXT* c) {
  if (!CheckDevicePort(page, c)) return;
  BYTE block[kTapeStatusBlockSize] = {};
  if (!AskTapeStatus(c, block, kRemainingTapeMode)) {
    ShowTexts(page, c, kRemainingFailureTexts);
    return;
  }
  UINT message = RemainingTapeMessageId(block, kTapeStatusBlockSize);
  if (!message) return;
  WCHAR text[kTextChars] = {};
  LoadPageString(message, text, kTextChars);
  PaperMessage(page, c, text, MB_ICONINFORMATION);
}

}  // namespace paper
