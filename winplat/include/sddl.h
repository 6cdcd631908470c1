// Security descriptor and SID strings (revision 1). Results are LocalAlloc blocks for LocalFree.
#pragma once
#include "winerror.h"
#include "winnt.h"
#include "winplat/api/security.h"

#define SDDL_REVISION_1 1
#define SDDL_REVISION SDDL_REVISION_1

// Owner O:, group G:, DACL D: and SACL S: with flags P, AI, AR (and NO_ACCESS_CONTROL for a NULL DACL);
// ACEs (type;flags;rights;;;sid) of types A, D, AU, AL and ML. The result is self-relative. A revision other
// than 1 is ERROR_UNKNOWN_REVISION; any malformed part is ERROR_INVALID_PARAMETER.
WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                            DWORD StringSDRevision,
                                                                            PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                            PULONG SecurityDescriptorSize);
WINBASEAPI BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                            DWORD StringSDRevision,
                                                                            PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                            PULONG SecurityDescriptorSize);
// "S-1-5-18" form (an authority of 2^32 or more in hex); an invalid SID is ERROR_INVALID_SID.
WINBASEAPI BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid);
WINBASEAPI BOOL WINAPI ConvertSidToStringSidA(PSID Sid, LPSTR* StringSid);
// "S-1-..." or a two-letter alias ("SY", "BA", ...); a malformed string is ERROR_INVALID_SID.
WINBASEAPI BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid);
WINBASEAPI BOOL WINAPI ConvertStringSidToSidA(LPCSTR StringSid, PSID* Sid);
