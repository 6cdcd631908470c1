// The descriptor and SID functions as exports of "advapi32.dll".
#include <sddl.h>

#include "modules/virtual_modules.h"

namespace {

const bool g_advapi32 = winplat::modules::register_virtual_exports(
    u"advapi32.dll",
    {
        {"ConvertStringSecurityDescriptorToSecurityDescriptorW", &ConvertStringSecurityDescriptorToSecurityDescriptorW},
        {"ConvertStringSecurityDescriptorToSecurityDescriptorA", &ConvertStringSecurityDescriptorToSecurityDescriptorA},
        {"ConvertSidToStringSidW", &ConvertSidToStringSidW},
        {"ConvertSidToStringSidA", &ConvertSidToStringSidA},
        {"ConvertStringSidToSidW", &ConvertStringSidToSidW},
        {"ConvertStringSidToSidA", &ConvertStringSidToSidA},
        {"InitializeSecurityDescriptor", &InitializeSecurityDescriptor},
        {"SetSecurityDescriptorDacl", &SetSecurityDescriptorDacl},
        {"GetSecurityDescriptorDacl", &GetSecurityDescriptorDacl},
        {"GetSecurityDescriptorOwner", &GetSecurityDescriptorOwner},
        {"GetSecurityDescriptorControl", &GetSecurityDescriptorControl},
        {"IsValidSecurityDescriptor", &IsValidSecurityDescriptor},
        {"GetSecurityDescriptorLength", &GetSecurityDescriptorLength},
        {"IsValidSid", &IsValidSid},
        {"GetLengthSid", &GetLengthSid},
        {"EqualSid", &EqualSid},
        {"LookupAccountNameW", &LookupAccountNameW},
    });

}  // namespace
