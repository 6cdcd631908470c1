// version.dll: programs that bind the version functions at run time find them there.
#include <windows.h>

#include "modules/virtual_modules.h"

namespace {

const bool g_version = winplat::modules::register_virtual_exports(
    u"version.dll", {
                        {"GetFileVersionInfoSizeW", &GetFileVersionInfoSizeW},
                        {"GetFileVersionInfoSizeA", &GetFileVersionInfoSizeA},
                        {"GetFileVersionInfoW", &GetFileVersionInfoW},
                        {"GetFileVersionInfoA", &GetFileVersionInfoA},
                        {"VerQueryValueW", &VerQueryValueW},
                        {"VerQueryValueA", &VerQueryValueA},
                    });

}  // namespace
