// The network-management functions as exports of "netapi32.dll".
#include <lm.h>

#include "modules/virtual_modules.h"

namespace {

const bool g_netapi32 = winplat::modules::register_virtual_exports(
    u"netapi32.dll", {{"NetServerGetInfo", &NetServerGetInfo}, {"NetApiBufferFree", &NetApiBufferFree}});

}  // namespace
