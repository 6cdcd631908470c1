// What a person does to each kind of control, as input messages.
#include <commctrl.h>
#include <winplat/ui_robot_control.h>

#include <string>

#include "base/api_edge.h"
#include "user/robot/user_input.h"

namespace winplat::robot {
namespace {

std::string select_in_list(HWND c, int index) {
  RECT row{};
  if (ask(c, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&row)) == LB_ERR)
    return "the list box has no item " + std::to_string(index);
  return click_at(c, centre(row));
}

std::string select_in_combo(HWND c, int index) {
  if (index < 0 || index >= ask(c, CB_GETCOUNT)) return "the combo box has no item " + std::to_string(index);
  auto field = static_cast<LONG>(ask(c, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1)));
  auto row = static_cast<LONG>(ask(c, CB_GETITEMHEIGHT, 0));
  LONG x = client_of(c).right / 2;
  if (!ask(c, CB_GETDROPPEDSTATE))
    if (auto why = click_at(c, POINT{x, field / 2}); !why.empty()) return why;
  return click_at(c, POINT{x, field + row * index + row / 2});
}

std::string select(HWND c, int index) {
  if (auto why = refusal(c); !why.empty()) return why;
  if (is_class(c, WC_LISTBOXW)) return select_in_list(c, index);
  if (is_class(c, WC_COMBOBOXW)) return select_in_combo(c, index);
  return "the control is neither a list box nor a combo box";
}

std::string select_text(HWND c, std::u16string_view text) {
  if (auto why = refusal(c); !why.empty()) return why;
  std::u16string t(text);
  bool list = is_class(c, WC_LISTBOXW);
  LRESULT index = ask(c, list ? LB_FINDSTRINGEXACT : CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(t.c_str()));
  if (index < 0) return "the control has no item with that text";
  return select(c, static_cast<int>(index));
}

std::string select_tab(HWND c, int index) {
  if (auto why = refusal(c); !why.empty()) return why;
  RECT r{};
  if (!ask(c, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r)))
    return "the tab control has no tab " + std::to_string(index);
  return click_at(c, centre(r));
}

std::string type(HWND c, std::u16string_view text) {
  if (auto why = refusal(c); !why.empty()) return why;
  if (auto why = click_at(c, POINT{2, client_of(c).bottom / 2}); !why.empty()) return why;
  if (auto why = post_input(c, {MSG{nullptr, EM_SETSEL, 0, -1, 0, {}, 0}}); !why.empty()) return why;
  for (char16_t ch : text)
    if (auto why = post_input(c, {key(WM_CHAR, ch, 1)}); !why.empty()) return why;
  return post_input(c, {key(WM_KEYDOWN, VK_TAB, 1), key(WM_KEYUP, VK_TAB, 0xC0000001)});
}

std::string spin(HWND c, int steps) {
  if (auto why = refusal(c); !why.empty()) return why;
  RECT r = client_of(c);
  bool horizontal = GetWindowLongPtrW(c, GWL_STYLE) & UDS_HORZ;
  POINT up = horizontal ? POINT{r.right * 3 / 4, r.bottom / 2} : POINT{r.right / 2, r.bottom / 4};
  POINT down = horizontal ? POINT{r.right / 4, r.bottom / 2} : POINT{r.right / 2, r.bottom * 3 / 4};
  for (int i = 0; i < (steps < 0 ? -steps : steps); ++i)
    if (auto why = click_at(c, steps > 0 ? up : down); !why.empty()) return why;
  return {};
}

std::string slide(HWND c, int pos) {
  if (auto why = refusal(c); !why.empty()) return why;
  RECT thumb{}, channel{};
  ask(c, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  ask(c, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
  auto lo = static_cast<int>(ask(c, TBM_GETRANGEMIN)), hi = static_cast<int>(ask(c, TBM_GETRANGEMAX));
  if (pos < lo || pos > hi) return std::to_string(pos) + " is outside " + std::to_string(lo) + ".." + std::to_string(hi);
  bool vertical = GetWindowLongPtrW(c, GWL_STYLE) & TBS_VERT;
  LONG from = vertical ? channel.top : channel.left;
  LONG span = vertical ? channel.bottom - channel.top : channel.right - channel.left;
  LONG along = hi > lo ? from + static_cast<LONG>(static_cast<long long>(pos - lo) * span / (hi - lo)) : from;
  POINT start = centre(thumb);
  POINT end = vertical ? POINT{start.x, along} : POINT{along, start.y};
  return post_input(c, {at(WM_LBUTTONDOWN, MK_LBUTTON, start), at(WM_MOUSEMOVE, MK_LBUTTON, end),
                        at(WM_LBUTTONUP, 0, end)});
}

std::string close(HWND d) {
  if (!d || !IsWindow(d)) return "the window does not exist";
  if (!IsWindowEnabled(d)) return "the dialog is under a modal child";
  HMENU menu = (GetWindowLongPtrW(d, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(d, FALSE) : nullptr;
  if (!menu) return "the window has no close box";
  if (GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND) & MF_GRAYED) return "the close box is greyed";
  return post_input(d, {MSG{nullptr, WM_SYSCOMMAND, SC_CLOSE, 0, 0, {}, 0}});
}

}  // namespace
}  // namespace winplat::robot

namespace winplat {

namespace r = robot;

std::string UserClick(HWND control) {
  return r::action("UserClick", [&]() -> std::string {
    if (auto why = r::refusal(control); !why.empty()) return why;
    return r::click_at(control, r::centre(r::client_of(control)));
  });
}

std::string UserCheck(HWND control, bool ticked) {
  return r::action("UserCheck", [&]() -> std::string {
    if (auto why = r::refusal(control); !why.empty()) return why;
    if ((r::ask(control, BM_GETCHECK) == BST_CHECKED) == ticked) return {};
    return r::click_at(control, r::centre(r::client_of(control)));
  });
}

std::string UserSelect(HWND control, int index) { return r::action("UserSelect", [&] { return r::select(control, index); }); }
std::string UserSelectText(HWND control, std::u16string_view text) {
  return r::action("UserSelectText", [&] { return r::select_text(control, text); });
}
std::string UserSelectTab(HWND control, int index) {
  return r::action("UserSelectTab", [&] { return r::select_tab(control, index); });
}
std::string UserType(HWND edit, std::u16string_view text) { return r::action("UserType", [&] { return r::type(edit, text); }); }
std::string UserSpin(HWND updown, int steps) { return r::action("UserSpin", [&] { return r::spin(updown, steps); }); }
std::string UserSlide(HWND trackbar, int pos) { return r::action("UserSlide", [&] { return r::slide(trackbar, pos); }); }

std::string UserPress(HWND dialog, WPARAM vk) {
  return r::action("UserPress", [&]() -> std::string {
    if (!dialog || !IsWindow(dialog)) return "the window does not exist";
    if (!IsWindowEnabled(dialog)) return "the dialog is under a modal child";
    return r::post_input(dialog, {r::key(WM_KEYDOWN, vk, 1), r::key(WM_KEYUP, vk, 0xC0000001)});
  });
}

std::string UserClose(HWND dialog) { return r::action("UserClose", [&] { return r::close(dialog); }); }

}  // namespace winplat
