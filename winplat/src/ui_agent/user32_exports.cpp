// The message boxes and the broadcast as exports of "user32.dll".
#include <winuser.h>

#include "modules/virtual_modules.h"

namespace {

const bool g_user32 =
    winplat::modules::register_virtual_exports(u"user32.dll", {
                                                                  {"MessageBoxW", &MessageBoxW},
                                                                  {"MessageBoxA", &MessageBoxA},
                                                                  {"MessageBoxExW", &MessageBoxExW},
                                                                  {"MessageBoxExA", &MessageBoxExA},
                                                                  {"MessageBoxTimeoutW", &MessageBoxTimeoutW},
                                                                  {"SendMessageTimeoutW", &SendMessageTimeoutW},
                                                              });

}  // namespace
