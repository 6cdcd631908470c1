// The session functions as exports of "wtsapi32.dll", and the two that live in "kernel32.dll".
#include <wtsapi32.h>

#include "modules/virtual_modules.h"

namespace {

using winplat::modules::register_virtual_exports;

const bool g_wtsapi32 =
    register_virtual_exports(u"wtsapi32.dll", {
                                                  {"WTSEnumerateSessionsW", &WTSEnumerateSessionsW},
                                                  {"WTSQuerySessionInformationW", &WTSQuerySessionInformationW},
                                                  {"WTSSendMessageW", &WTSSendMessageW},
                                                  {"WTSFreeMemory", &WTSFreeMemory},
                                              });

const bool g_kernel32 =
    register_virtual_exports(u"kernel32.dll", {
                                                  {"WTSGetActiveConsoleSessionId", &WTSGetActiveConsoleSessionId},
                                                  {"ProcessIdToSessionId", &ProcessIdToSessionId},
                                              });

}  // namespace
