#include <cfgmgr32.h>
#include <setupapi.h>

#include "modules/virtual_modules.h"

namespace {

using winplat::modules::register_virtual_exports;

const bool g_setupapi =
    register_virtual_exports(u"setupapi.dll", {
                                                  {"SetupDiClassGuidsFromNameW", &SetupDiClassGuidsFromNameW},
                                                  {"SetupDiGetClassDevsW", &SetupDiGetClassDevsW},
                                                  {"SetupDiGetDeviceInfoListDetailW", &SetupDiGetDeviceInfoListDetailW},
                                                  {"SetupDiEnumDeviceInfo", &SetupDiEnumDeviceInfo},
                                                  {"SetupDiGetDeviceRegistryPropertyW", &SetupDiGetDeviceRegistryPropertyW},
                                                  {"SetupDiDestroyDeviceInfoList", &SetupDiDestroyDeviceInfoList},
                                                  // The configuration manager's calls are also reached through SetupAPI.
                                                  {"CM_Get_Parent_Ex", &CM_Get_Parent_Ex},
                                                  {"CM_Get_Device_ID_ExW", &CM_Get_Device_ID_ExW},
                                              });

const bool g_cfgmgr32 = register_virtual_exports(u"cfgmgr32.dll", {
                                                                      {"CM_Get_Parent_Ex", &CM_Get_Parent_Ex},
                                                                      {"CM_Get_Device_ID_ExW", &CM_Get_Device_ID_ExW},
                                                                  });

}  // namespace
