// The core system libraries: what programs look up at run time in kernel32, ntdll and advapi32 (newer
// functions bound with GetProcAddress so a program still starts on older systems), and the names of the
// ones every process has.
#include <windows.h>

#include "modules/virtual_modules.h"

namespace {

using winplat::modules::register_virtual_exports;

const bool g_kernel32 = register_virtual_exports(
    u"kernel32.dll", {
                         {"IsWow64Process", &IsWow64Process},
                         {"IsWow64Process2", &IsWow64Process2},
                         {"GetNativeSystemInfo", &GetNativeSystemInfo},
                         {"GetSystemInfo", &GetSystemInfo},
                         {"GetVersion", &GetVersion},
                         {"GetVersionExA", &GetVersionExA},
                         {"GetVersionExW", &GetVersionExW},
                         {"VerifyVersionInfoW", &VerifyVersionInfoW},
                         {"VerSetConditionMask", &VerSetConditionMask},
                         {"GetComputerNameW", &GetComputerNameW},
                         {"GetSystemDirectoryW", &GetSystemDirectoryW},
                         {"GetUserDefaultUILanguage", &GetUserDefaultUILanguage},
                         {"GetLastError", &GetLastError},
                         {"SetLastError", &SetLastError},
                         {"LoadLibraryW", &LoadLibraryW},
                         {"LoadLibraryA", &LoadLibraryA},
                         {"LoadLibraryExW", &LoadLibraryExW},
                         {"FreeLibrary", &FreeLibrary},
                         {"GetModuleHandleW", &GetModuleHandleW},
                         {"GetModuleHandleExW", &GetModuleHandleExW},
                         {"GetModuleFileNameW", &GetModuleFileNameW},
                         {"GetProcAddress", &GetProcAddress},
                         {"DisableThreadLibraryCalls", &DisableThreadLibraryCalls},
                     });

const bool g_ntdll = register_virtual_exports(u"ntdll.dll", {
                                                                {"RtlGetVersion", &RtlGetVersion},
                                                                {"VerSetConditionMask", &VerSetConditionMask},
                                                            });

const bool g_advapi32 = register_virtual_exports(u"advapi32.dll", {
                                                                      {"GetUserNameW", &GetUserNameW},
                                                                      {"GetUserNameA", &GetUserNameA},
                                                                  });

const bool g_kernelbase = register_virtual_exports(u"kernelbase.dll", {});
const bool g_user32 = register_virtual_exports(u"user32.dll", {});
const bool g_gdi32 = register_virtual_exports(u"gdi32.dll", {});

}  // namespace
