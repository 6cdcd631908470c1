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

#include <string>
#include <string_view>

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

// Posted to a built-in control after the input, with a token in lParam: the control notes the token;
// InputMarkSeen answers (once) whether it came through.
constexpr UINT kInputMarkMessage = 0x03F0;
WINPLAT_EXPORT bool InputMarkSeen(LPARAM token);

}  // namespace winplat
