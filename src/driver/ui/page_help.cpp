/*
 * Answers the help messages of the property pages and gives them access to the sheet's context. A
 * page procedure offers its messages to AnswerPageHelp before handling them itself: F1 opens the
 * help contents directly, while a right click first has to lead to a visible control in the page's
 * list and then to a pick from a one-item menu. The help file's name comes from the context, which
 * PageContext reaches through DWLP_USER, so no help opens until the page has stored its sheet page
 * there.
 */
#include "driver/ui/page_help.h"

#include <htmlhelp.h>
#include <prsht.h>

#include "driver/common/string_helpers.h"
#include "driver/ui/ui_module.h"

namespace {

constexpr UINT kHelpMenuId = 141;
constexpr UINT kHelpCommand = 501;
constexpr char16_t kPopupTopic[] = u"popup/define.txt";

// FindChildAtPointProc's search: the screen point, and the id of the last visible child found there.
struct ChildSearch {
  POINT point;
  int id;
};

// The words are read as signed because a monitor left of or above the primary one has negative
// coordinates: 0xFFF6 becomes -10, not 65526.
POINT PointOf(LPARAM screenPoint) {
  return POINT{static_cast<short>(LOWORD(screenPoint)), static_cast<short>(HIWORD(screenPoint))};
}

// The id the click names: the clicked control's, else the control under the point; 0 for none.
int ClickedId(HWND page, HWND clicked, POINT point) {
  // A right click on a disabled control arrives at its parent, so the id may be that of no
  // control; the search by position then finds the one under the pointer.
  int id = clicked ? GetDlgCtrlID(clicked) : 0;
  if (id > 0) return id;
  ChildSearch search{point, 0};
  EnumChildWindows(page, FindChildAtPointProc, reinterpret_cast<LPARAM>(&search));
  return search.id;
}

// Menu 141's one item; true when the user picked it.
bool HelpPicked(HWND owner, POINT point) {
  HMENU menu = LoadMenuW(GetUiModuleHandle(), MAKEINTRESOURCEW(kHelpMenuId));
  if (!menu) return false;
  HMENU popup = GetSubMenu(menu, 0);
  // With TPM_RETURNCMD the call returns the chosen command, or 0 when the menu is dismissed, and
  // sends no WM_COMMAND to the owner.
  UINT picked = popup ? static_cast<UINT>(TrackPopupMenu(popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, point.x, point.y,
                                                         0, owner, nullptr))
                      : 0;
  // Destroys the submenu too, so popup needs no release of its own.
  DestroyMenu(menu);
  return picked == kHelpCommand;
}

}  // namespace

UI_CONTEXT* PageContext(HWND page) {
  auto* sheetPage = reinterpret_cast<const PROPSHEETPAGEW*>(GetWindowLongPtrW(page, DWLP_USER));
  return sheetPage ? reinterpret_cast<UI_CONTEXT*>(sheetPage->lParam) : nullptr;
}

void ShowPageHelp(const UI_CONTEXT* context) {
  if (context) HtmlHelpW(nullptr, context->helpFile, HH_DISPLAY_TOC, 0);
}

void ShowContextHelpMenu(HWND page, HWND clicked, LPARAM screenPoint, const int* helpIds) {
  POINT point = PointOf(screenPoint);
  int id = ClickedId(page, clicked, point);
  if (id <= 0) return;
  HWND control = GetDlgItem(page, id);
  if (!control || !IsWindowVisible(control) || !helpIds) return;
  for (const int* entry = helpIds; *entry; ++entry) {
    if (*entry != id) continue;
    if (HelpPicked(clicked, point) && GetWindowContextHelpId(control) != 0) ShowPageHelp(PageContext(page));
  }
}

std::optional<INT_PTR> AnswerPageHelp(HWND page, UINT message, WPARAM wParam, LPARAM lParam, const int* helpIds) {
  switch (message) {
    case WM_HELP:
      ShowPageHelp(PageContext(page));
      return TRUE;
    case WM_CONTEXTMENU:
      ShowContextHelpMenu(page, reinterpret_cast<HWND>(wParam), lParam, helpIds);
      return TRUE;
    default:
      return std::nullopt;
  }
}

void ShowPopupHelp(HWND page, int controlId, UINT stringId) {
  const UI_CONTEXT* context = PageContext(page);
  if (!context) return;
  // The 32 extra characters cover the separator (3), the topic (16) and the terminator.
  WCHAR topic[kSheetNameChars + 32];
  FormatStringW(topic, kSheetNameChars + 32, u"%s::/%s", context->helpFile, kPopupTopic);
  HH_POPUP popup{};
  popup.cbStruct = sizeof popup;
  popup.idString = stringId;
  popup.pt = POINT{-1, -1};
  popup.clrForeground = static_cast<COLORREF>(-1);
  popup.clrBackground = static_cast<COLORREF>(-1);
  popup.rcMargins = RECT{10, 10, 10, 0};
  HtmlHelpW(GetDlgItem(page, controlId), topic, HH_DISPLAY_TEXT_POPUP, reinterpret_cast<DWORD_PTR>(&popup));
}

BOOL CALLBACK DisableChildProc(HWND child, LPARAM) {
  EnableWindow(child, FALSE);
  return TRUE;
}

// Goes on after a match, so when areas overlap, as with a group box around its buttons, the child
// enumerated last gives the id.
BOOL CALLBACK FindChildAtPointProc(HWND child, LPARAM search) {
  auto* s = reinterpret_cast<ChildSearch*>(search);
  RECT r{};
  if (IsWindowVisible(child) && GetWindowRect(child, &r) && s->point.x >= r.left && s->point.x <= r.right &&
      s->point.y >= r.top && s->point.y <= r.bottom)
    s->id = GetDlgCtrlID(child);
  return TRUE;
}

void DisableAllControls(HWND page) { EnumChildWindows(page, DisableChildProc, 0); }
