// The utility page's owner-drawn buttons: the state of one drawing as a code, and its icon.
#include "driver/ui/utility_page.h"

#include "driver/ui/ui_module.h"

namespace {

constexpr int kIconSize = 48;

// Focus and selection changes add up, while a full redraw replaces whatever they gave. A selection
// change on a focused, pressed button gives 0x20 + 0x10 = 0x30; a full redraw of the same button
// gives 0xC0 + 0x100 = 0x1C0. Both lead to the pressed icon.
UINT StateCode(UINT action, UINT state) {
  const bool focus = state & ODS_FOCUS, selected = state & ODS_SELECTED;
  UINT code = 0;
  if (action & ODA_FOCUS) code = focus ? 0x2 : 0x1;
  if (action & ODA_SELECT) code += (focus ? 0x20 : 0) + (selected ? 0x10 : 0);
  if (action & ODA_DRAWENTIRE) code = (focus ? 0xC0 : 0x40) + (selected ? 0x100 : 0);
  return code;
}

}  // namespace

WORD ButtonIconFor(UINT itemAction, UINT itemState, const BUTTON_ICONS& icons) {
  switch (StateCode(itemAction, itemState)) {
    case 0x10:
    case 0x30:
    case 0x100:
    case 0x1C0:
      return icons.pressed;
    case 0x2:
    case 0x20:
    case 0xC0:
      return icons.focused;
    default:
      return icons.normal;
  }
}

void DrawButtonIcon(const DRAWITEMSTRUCT* item, WORD iconId) {
  if (!item) return;
  auto icon = static_cast<HICON>(
      LoadImageW(GetUiModuleHandle(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, kIconSize, kIconSize, LR_VGACOLOR));
  if (!icon) return;
  const RECT& r = item->rcItem;
  // Centres the icon: a button from left 10 to right 70 puts it at 10 + (60 - 48) / 2 = 16.
  DrawIconEx(item->hDC, r.left + (r.right - r.left - kIconSize) / 2, r.top + (r.bottom - r.top - kIconSize) / 2, icon,
             kIconSize, kIconSize, 0, nullptr, DI_NORMAL);
  // The icon is loaded without LR_SHARED, so each drawing must destroy its own copy or handles
  // pile up.
  DestroyIcon(icon);
}
