// A person's mouse and keyboard, for the scripted user: the testkit robot of in-process tests and the
// machine's rules-file agent both act through these. Not part of the Windows API.
//
// Each action is the input messages a person makes, posted to the control's own thread (so a message
// box that the control's handler opens does not hold up the caller), followed by an input mark; the
// action returns once the mark came through, that is once the control has handled what came before
// it, or once the input closed the window. It refuses a control that is missing, hidden or disabled,
// and one whose dialog is under a modal child (the dialog is disabled while its modal child is open).
// Each answers an empty string when done, else what stopped it.
#pragma once
#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace winplat {

// How long an action waits for the control's thread to take its input (real milliseconds).
constexpr DWORD kUserInputWaitMs = 10000;

WINPLAT_EXPORT std::string UserClick(HWND control);
// Clicks a check box or radio button when its check is not `ticked` already.
WINPLAT_EXPORT std::string UserCheck(HWND control, bool ticked);
// A combo box: opens it and clicks the item; a list box: clicks the item.
WINPLAT_EXPORT std::string UserSelect(HWND control, int index);
// The item whose text is `text` (without case).
WINPLAT_EXPORT std::string UserSelectText(HWND control, std::u16string_view text);
WINPLAT_EXPORT std::string UserSelectTab(HWND control, int index);
// Clicks into the edit, selects its text, types `text` over it and leaves with Tab.
WINPLAT_EXPORT std::string UserType(HWND edit, std::u16string_view text);
// The up-down's up arrow `steps` times (the down arrow for negative steps).
WINPLAT_EXPORT std::string UserSpin(HWND updown, int steps);
// Drags the trackbar's thumb to the position.
WINPLAT_EXPORT std::string UserSlide(HWND trackbar, int pos);
// A key pressed in the dialog (VK_RETURN: its default button; VK_ESCAPE: Cancel).
WINPLAT_EXPORT std::string UserPress(HWND dialog, WPARAM vk);
// The close box: refused when the window has no system menu or its Close item is greyed.
WINPLAT_EXPORT std::string UserClose(HWND dialog);

// The right mouse button on the control (at its centre; WM_CONTEXTMENU follows from the window
// manager), or at a screen point of the window's dialog, where the window under it takes it: hidden
// windows, statics without SS_NOTIFY and group boxes let the click through, a disabled window leaves it
// to its parent.
WINPLAT_EXPORT std::string UserRightClick(HWND control);
WINPLAT_EXPORT std::string UserRightClickAt(HWND window, POINT screen);
// On a shown popup menu (TrackPopupMenu's window, see <winplat/dialog_control.h>): a click on the
// enabled command, or a click away that closes it with nothing picked. Each returns once the menu is
// closed and its owner's thread has gone on.
WINPLAT_EXPORT std::string UserPickMenuItem(HWND popup, UINT command);
WINPLAT_EXPORT std::string UserDismissMenu(HWND popup);

// Posted to a built-in control after the input, with a token in lParam: the control notes the token;
// InputMarkSeen answers (once) whether it came through.
constexpr UINT kInputMarkMessage = 0x03F0;
WINPLAT_EXPORT bool InputMarkSeen(LPARAM token);

// A window of any process of the machine as a person sees it: its caption and its controls (the
// top-level window's children) with their texts. The window's own process answers; this waits up to
// `ms` (real time). nullopt with ERROR_INVALID_WINDOW_HANDLE or ERROR_TIMEOUT.
struct SeenControl {
  int id = 0;
  std::u16string cls;
  std::u16string text;
  bool visible = false, enabled = false;
};
struct SeenWindow {
  std::u16string caption;
  std::vector<SeenControl> controls;
};
WINPLAT_EXPORT std::optional<SeenWindow> SeeWindow(HWND window, DWORD ms);
// UserClick on the control `id` of a window of any process, made by a thread of the window's process;
// an empty string when done (also when the window goes before its process answers: the click closed
// it), else what stopped it.
WINPLAT_EXPORT std::string UserClickItem(HWND window, int id, DWORD ms);
// Posted to the window by SeeWindow and UserClickItem (wParam: the asker's token; lParam: the control).
constexpr UINT kSeeRequestMessage = 0x03F2;
constexpr UINT kClickRequestMessage = 0x03F3;

}  // namespace winplat
