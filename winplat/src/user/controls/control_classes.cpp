// The table of built-in control classes. Each control's procedure lives in a file of its own here; a
// class whose procedure is not written yet behaves as a plain window (text, close).
#include "user/controls/control_classes.h"

#include "user/controls/control_procedures.h"

namespace winplat::user::controls {

namespace {

constexpr ClassSpec kClasses[] = {
    {u"Button", 0x0080, &button_procedure, 16, 0},
    {u"Edit", 0x0081, &edit_procedure, 16, 0},
    {u"Static", 0x0082, &static_procedure, 16, 0},
    {u"ListBox", 0x0083, &list_box_procedure, 16, 0},
    {u"ScrollBar", 0x0084, &DefWindowProcW, 16, 0},
    {u"ComboBox", 0x0085, &combo_box_procedure, 16, 0},
    {u"msctls_updown32", 0, &up_down_procedure, 16, 0},
    {u"msctls_trackbar32", 0, &trackbar_procedure, 16, 0},
    {u"SysTabControl32", 0, &tab_procedure, 16, 0},
    {u"msctls_progress32", 0, &progress_procedure, 16, 0},
};

}  // namespace

std::span<const ClassSpec> builtin_classes() { return kClasses; }

}  // namespace winplat::user::controls
