// What the utility page does: feed the tape through the printer, start the Option UI restart tool, and
// paint its two owner-drawn buttons.
#pragma once
#include <windows.h>

#include "driver/ui/ui_context.h"

// The feed (cut 0) or feed and cut (cut 1) through the utility API, after the port check.
void RequestTapeFeed(HWND owner, const UI_CONTEXT* context, int cut);
// Raises the restart tool's window, or starts the tool when it has none.
BOOL LaunchRestartTool();

// The icons of one owner-drawn button.
struct BUTTON_ICONS {
  WORD normal, focused, pressed;
};
// The icon that shows the button's state for one WM_DRAWITEM.
WORD ButtonIconFor(UINT itemAction, UINT itemState, const BUTTON_ICONS& icons);
// One 48 by 48 icon of the library centred in the item.
void DrawButtonIcon(const DRAWITEMSTRUCT* item, WORD iconId);
