// TrackPopupMenu: a popup menu is a window of the menu class run by the modal loop until a person (the
// dialog observer, or the machine's rules with kind "menu" and the command as the answer) picks an
// enabled item or the guard ends it. WM_COMMAND with an item's id to the popup window picks it;
// WM_CANCELMODE closes it with nothing picked.
#include <string>

#include "base/api_edge.h"
#include "base/machine.h"
#include "ui_agent/agent.h"
#include "user/api_edge.h"
#include "user/dialog_rules.h"
#include "user/menus.h"
#include "user/modal_loop.h"

namespace winplat::user {
namespace {

struct Popup {
  HMENU menu = nullptr;
};

// The commands a person can pick (enabled, not separators), in popups too.
void commands(HMENU menu, std::vector<int>& ids, std::u16string& texts, DispatcherLock& lock, int depth = 0) {
  auto it = state(lock).menus.find(menu);
  if (it == state(lock).menus.end() || depth > 16) return;
  for (const auto& item : it->second->items) {
    if (item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) continue;
    if (item.sub) {
      commands(item.sub, ids, texts, lock, depth + 1);
      continue;
    }
    ids.push_back(static_cast<int>(item.id));
    if (!texts.empty()) texts += u'\n';
    texts += item.text;
  }
}

std::vector<int> pickable(HMENU menu, std::u16string* texts = nullptr) {
  std::vector<int> ids;
  std::u16string t;
  auto lock = kernel::lock_dispatcher();
  commands(menu, ids, t, lock);
  if (texts) *texts = std::move(t);
  return ids;
}

HWND make_popup(Popup& popup, HWND owner, int x, int y) {
  HWND h = CreateWindowExW(WS_EX_TOPMOST, u"#32768", u"", WS_POPUP, x, y, 0, 0, owner, nullptr, nullptr, &popup);
  if (!h) return nullptr;
  auto lock = kernel::lock_dispatcher();
  if (auto w = find_window(h, lock)) w->dialog = std::make_shared<DialogState>();  // ends as a dialog does
  return h;
}

// A rule of kind "menu" whose answer is one of the commands picks it after its delay.
std::optional<int> pick_by_rules(const ModalSubject& subject, const std::vector<int>& ids, ModalPlan& plan) {
  ui_agent::Decision d = ui_agent::consult({"menu", machine::identity().session, subject.caption, subject.text, u"", ids});
  if (!d.rule || !d.answer) return d.rule ? std::optional<int>(d.rule) : std::nullopt;
  plan.end_after_ms = d.delay_ms;
  plan.end_result = *d.answer;
  plan.guard_ms = d.delay_ms + 1000;
  return d.rule;
}

}  // namespace

HMENU popup_menu_of(HWND h) {
  char16_t name[16] = {};
  if (!GetClassNameW(h, name, 16) || std::u16string_view(name) != u"#32768") return nullptr;
  auto* popup = reinterpret_cast<Popup*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  return popup ? popup->menu : nullptr;
}

LRESULT CALLBACK popup_menu_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NCCREATE) SetWindowLongPtrW(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(
                                                                  reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams));
  auto* popup = reinterpret_cast<Popup*>(GetWindowLongPtrW(h, GWLP_USERDATA));
  if (msg == WM_COMMAND && popup) {
    auto ids = pickable(popup->menu);
    int id = LOWORD(wp);
    if (std::find(ids.begin(), ids.end(), id) != ids.end()) EndDialog(h, id);  // a grayed item cannot be picked
    return 0;
  }
  if (msg == kCancelMode && popup) {  // the menu closes with nothing picked
    EndDialog(h, 0);
    return 0;
  }
  return DefWindowProcW(h, msg, wp, lp);
}

}  // namespace winplat::user

namespace u = winplat::user;

WINBASEAPI BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int, HWND hWnd, const RECT*) {
  return winplat::edge::call("TrackPopupMenu", FALSE, [&]() -> BOOL {
    if (!IsMenu(hMenu)) return u::fail(ERROR_INVALID_MENU_HANDLE);
    if (!IsWindow(hWnd)) return u::fail(ERROR_INVALID_WINDOW_HANDLE);
    u::Popup popup{hMenu};
    HWND h = u::make_popup(popup, hWnd, x, y);
    if (!h) return FALSE;
    u::ModalSubject subject{"menu", u"", u"", u""};
    auto ids = u::pickable(hMenu, &subject.text);
    std::string by = "program";
    auto out = u::run_modal(h, nullptr, subject, [&](u::ModalPlan& plan) {
      if (u::observe(h, subject))
        by = "observer";
      else if (auto rule = u::pick_by_rules(subject, ids, plan))
        by = "rule " + std::to_string(*rule);
    });
    DestroyWindow(h);
    INT_PTR chosen = out.unanswered ? 0 : out.result;
    if (!out.unanswered) u::record_dialog_end(subject, chosen, by);
    u::record_tracked_menu(hMenu, uFlags, x, y, hWnd, chosen);
    if (uFlags & TPM_RETURNCMD) return static_cast<BOOL>(chosen);
    if (chosen && !(uFlags & TPM_NONOTIFY)) PostMessageW(hWnd, WM_COMMAND, static_cast<WPARAM>(chosen), 0);
    return chosen ? TRUE : FALSE;
  });
}
