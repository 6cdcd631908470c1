// The window and message functions as exports of "user32.dll".
#include <winuser.h>

#include "modules/virtual_modules.h"

namespace {

const bool g_user32_windows = winplat::modules::register_virtual_exports(
    u"user32.dll", {
                       {"RegisterClassExW", &RegisterClassExW},
                       {"RegisterClassW", &RegisterClassW},
                       {"UnregisterClassW", &UnregisterClassW},
                       {"CreateWindowExW", &CreateWindowExW},
                       {"DestroyWindow", &DestroyWindow},
                       {"IsWindow", &IsWindow},
                       {"DefWindowProcW", &DefWindowProcW},
                       {"CallWindowProcW", &CallWindowProcW},
                       {"GetWindowLongPtrW", &GetWindowLongPtrW},
                       {"SetWindowLongPtrW", &SetWindowLongPtrW},
                       {"GetWindowThreadProcessId", &GetWindowThreadProcessId},
                       {"FindWindowW", &FindWindowW},
                       {"FindWindowExW", &FindWindowExW},
                       {"SendMessageW", &SendMessageW},
                       {"PostMessageW", &PostMessageW},
                       {"PostThreadMessageW", &PostThreadMessageW},
                       {"PostQuitMessage", &PostQuitMessage},
                       {"GetMessageW", &GetMessageW},
                       {"PeekMessageW", &PeekMessageW},
                       {"TranslateMessage", &TranslateMessage},
                       {"DispatchMessageW", &DispatchMessageW},
                       {"WaitMessage", &WaitMessage},
                       {"MsgWaitForMultipleObjects", &MsgWaitForMultipleObjects},
                       {"MsgWaitForMultipleObjectsEx", &MsgWaitForMultipleObjectsEx},
                       {"ReplyMessage", &ReplyMessage},
                       {"InSendMessage", &InSendMessage},
                       {"SetTimer", &SetTimer},
                       {"KillTimer", &KillTimer},
                   });

}  // namespace
