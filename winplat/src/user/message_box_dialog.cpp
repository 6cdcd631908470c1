#include "user/message_box_dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "user/dialog_create.h"
#include "user/modal_loop.h"

namespace winplat::user {
namespace {

constexpr WORD kTextId = 0xFFFF, kIconId = 20;
constexpr DWORD kSsIcon = 0x3, kSsNoPrefix = 0x80, kBsDefPushButton = 0x1;
constexpr WORD kButtonClass = 0x80, kStaticClass = 0x82;
constexpr DWORD kGuardMarginMs = 1000;

const char16_t* button_text(int id) {
  switch (id) {
    case IDOK: return u"OK";
    case IDCANCEL: return u"Cancel";
    case IDABORT: return u"&Abort";
    case IDRETRY: return u"&Retry";
    case IDIGNORE: return u"&Ignore";
    case IDYES: return u"&Yes";
    case IDNO: return u"&No";
    case IDTRYAGAIN: return u"&Try Again";
    case IDCONTINUE: return u"&Continue";
    case IDHELP: return u"Help";
    default: return u"";
  }
}

struct BoxRun {
  UINT style = 0;
  std::vector<int> buttons;
  int default_answer = 0;
};

ItemTemplate item(WORD cls, DWORD style, short x, short y, short cx, short cy, DWORD id, std::u16string text) {
  ItemTemplate it;
  it.style = WS_CHILD | WS_VISIBLE | style;
  it.x = x;
  it.y = y;
  it.cx = cx;
  it.cy = cy;
  it.id = id;
  it.cls.ordinal = cls;
  it.text.text = std::move(text);
  return it;
}

// Laid out in dialog units of a 9-point font: icon, text to its right, the buttons in a row below.
DialogTemplate box_template(const ui_agent::BoxRequest& r, const BoxRun& run) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  if (r.style & (MB_TOPMOST | MB_SYSTEMMODAL)) t.ex_style |= WS_EX_TOPMOST;
  t.caption = r.caption;
  t.point_size = 9;
  t.typeface = u"MS Shell Dlg";
  size_t longest = 0, lines = 1, at = 0;
  for (size_t nl; (nl = r.text.find(u'\n', at)) != std::u16string::npos; at = nl + 1, ++lines)
    longest = std::max(longest, nl - at);
  longest = std::max(longest, r.text.size() - at);
  const bool icon = (r.style & MB_ICONMASK) != 0;
  const short text_x = icon ? 35 : 7;
  const short text_cx = static_cast<short>(std::clamp<size_t>(longest * 4, 60, 300));
  const short text_cy = static_cast<short>(std::min<size_t>(lines, 40) * 8);
  if (icon) t.items.push_back(item(kStaticClass, kSsIcon, 7, 7, 21, 20, kIconId, u""));
  t.items.push_back(item(kStaticClass, kSsNoPrefix, text_x, 7, text_cx, text_cy, kTextId, r.text));
  const short row = static_cast<short>(run.buttons.size() * 54 - 4);
  const short buttons_y = static_cast<short>(std::max<int>(7 + text_cy, icon ? 27 : 0) + 10);
  t.cx = static_cast<short>(std::max<int>(text_x + text_cx + 7, row + 14));
  t.cy = static_cast<short>(buttons_y + 14 + 7);
  short x = static_cast<short>((t.cx - row) / 2);
  for (size_t i = 0; i < run.buttons.size(); ++i, x = static_cast<short>(x + 54)) {
    int id = run.buttons[i];
    DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (id == run.default_answer ? kBsDefPushButton : 0);
    t.items.push_back(item(kButtonClass, style, x, buttons_y, 50, 14, static_cast<DWORD>(id), button_text(id)));
  }
  return t;
}

BoxRun* run_of(HWND h) { return reinterpret_cast<BoxRun*>(GetWindowLongPtrW(h, DWLP_USER)); }

void on_command(HWND h, BoxRun& run, int id) {
  if (std::find(run.buttons.begin(), run.buttons.end(), id) != run.buttons.end() && id != IDHELP) {
    EndDialog(h, id);
  } else if (id == IDCANCEL && (run.style & MB_TYPEMASK) == MB_OK) {
    EndDialog(h, IDOK);  // Escape closes a box whose only button is OK
  }
}

INT_PTR CALLBACK box_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_INITDIALOG) {
    SetWindowLongPtrW(h, DWLP_USER, lp);
    auto* run = reinterpret_cast<BoxRun*>(lp);
    SendMessageW(h, DM_SETDEFID, static_cast<WPARAM>(run->default_answer), 0);
    if (HWND def = GetDlgItem(h, run->default_answer)) SetFocus(def);
    return FALSE;
  }
  BoxRun* run = run_of(h);
  if (!run) return FALSE;
  if (msg == WM_COMMAND) {
    on_command(h, *run, LOWORD(wp));
    return TRUE;
  }
  return FALSE;
}

}  // namespace

int run_message_box(HWND owner, const ui_agent::BoxRequest& request) {
  if (owner && !IsWindow(owner)) return SetLastError(ERROR_INVALID_WINDOW_HANDLE), 0;
  BoxRun run;
  run.style = request.style;
  run.buttons = ui_agent::box_buttons(request.style);
  if (request.style & MB_HELP) run.buttons.push_back(IDHELP);
  run.default_answer = ui_agent::default_button(request.style);
  HWND box = create_dialog(nullptr, box_template(request, run), owner, &box_proc, reinterpret_cast<LPARAM>(&run),
                           u"", true);
  if (!box) return 0;
  ModalSubject subject{"messagebox", request.caption, request.text, u""};
  std::optional<ui_agent::BoxPlan> plan;
  auto on_shown = [&](ModalPlan& modal) {
    if (request.style & MB_SETFOREGROUND) SetForegroundWindow(box);
    if (observe(box, subject)) {
      if (request.timeout_ms) {
        modal.end_after_ms = *request.timeout_ms;
        modal.end_result = IDTIMEOUT;
        modal.guard_ms = *request.timeout_ms + kGuardMarginMs;
      }
      return;
    }
    plan = ui_agent::plan_box(request);
    modal.end_after_ms = plan->wait_ms;  // a rule's delay is an answer on its way
    modal.end_result = plan->result.answer;
    modal.guard_ms = plan->wait_ms + kGuardMarginMs;
  };
  ModalOutcome out = run_modal(box, owner, subject, on_shown);
  if (IsWindow(box)) DestroyWindow(box);
  if (out.unanswered) return run.default_answer;
  std::string by = plan ? plan->result.by : out.result == IDTIMEOUT ? "timeout" : "observer";
  ui_agent::log_box(request, {static_cast<int>(out.result), by});
  return static_cast<int>(out.result);
}

}  // namespace winplat::user
