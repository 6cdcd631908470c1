// Descriptor and SID inspection: Initialize/Set/Get on the absolute form, validity and lengths of both.
#include <windows.h>
#include <winplat/api/security.h>

#include <cstring>

#include "base/api_edge.h"
#include "security/security_descriptor.h"

namespace {

using namespace winplat::security;

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

bool self_relative(const SECURITY_DESCRIPTOR* sd) { return (sd->Control & SE_SELF_RELATIVE) != 0; }

// A part of either layout, as a pointer into the caller's memory.
BYTE* part_pointer(PSECURITY_DESCRIPTOR sd, size_t index) {
  auto* b = static_cast<BYTE*>(sd);
  if (!self_relative(static_cast<SECURITY_DESCRIPTOR*>(sd))) {
    BYTE* p;
    std::memcpy(&p, b + 8 + 8 * index, sizeof p);
    return p;
  }
  DWORD offset;
  std::memcpy(&offset, b + 4 + 4 * index, 4);
  return offset ? b + offset : nullptr;
}

constexpr size_t kOwnerPart = 0, kDaclPart = 3;

}  // namespace

BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision) {
  return winplat::edge::call("InitializeSecurityDescriptor", FALSE, [&]() -> BOOL {
  if (!pSecurityDescriptor) return fail(ERROR_INVALID_PARAMETER);
  if (dwRevision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
  std::memset(pSecurityDescriptor, 0, sizeof(SECURITY_DESCRIPTOR));
  static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor)->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
  });
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted) {
  return winplat::edge::call("SetSecurityDescriptorDacl", FALSE, [&]() -> BOOL {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd) return fail(ERROR_INVALID_PARAMETER);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
  if (self_relative(sd)) return fail(ERROR_INVALID_SECURITY_DESCR);
  sd->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  sd->Dacl = bDaclPresent ? pDacl : nullptr;
  if (bDaclPresent) sd->Control |= static_cast<WORD>(SE_DACL_PRESENT | (bDaclDefaulted ? SE_DACL_DEFAULTED : 0));
  return TRUE;
  });
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent, PACL* pDacl,
                                      LPBOOL lpbDaclDefaulted) {
  return winplat::edge::call("GetSecurityDescriptorDacl", FALSE, [&]() -> BOOL {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd || !lpbDaclPresent || !pDacl || !lpbDaclDefaulted) return fail(ERROR_INVALID_PARAMETER);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
  *lpbDaclPresent = (sd->Control & SE_DACL_PRESENT) != 0;
  *pDacl = *lpbDaclPresent ? reinterpret_cast<PACL>(part_pointer(sd, kDaclPart)) : nullptr;
  *lpbDaclDefaulted = (sd->Control & SE_DACL_DEFAULTED) != 0;
  return TRUE;
  });
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID* pOwner,
                                       LPBOOL lpbOwnerDefaulted) {
  return winplat::edge::call("GetSecurityDescriptorOwner", FALSE, [&]() -> BOOL {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd || !pOwner || !lpbOwnerDefaulted) return fail(ERROR_INVALID_PARAMETER);
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
  *pOwner = part_pointer(sd, kOwnerPart);
  *lpbOwnerDefaulted = (sd->Control & SE_OWNER_DEFAULTED) != 0;
  return TRUE;
  });
}

BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision) {
  return winplat::edge::call("GetSecurityDescriptorControl", FALSE, [&]() -> BOOL {
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(pSecurityDescriptor);
  if (!sd || !pControl || !lpdwRevision) return fail(ERROR_INVALID_PARAMETER);
  *lpdwRevision = sd->Revision;
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) return fail(ERROR_UNKNOWN_REVISION);
  *pControl = sd->Control;
  return TRUE;
  });
}

BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  return winplat::edge::always("IsValidSecurityDescriptor", {}, [&]() -> BOOL {
  try {
    if (read_descriptor(pSecurityDescriptor)) return TRUE;
  } catch (...) {
  }
  return fail(ERROR_INVALID_SECURITY_DESCR);
  });
}

DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor) {
  return winplat::edge::always("GetSecurityDescriptorLength", {}, [&]() -> DWORD {
  try {
    return static_cast<DWORD>(reported_length(pSecurityDescriptor));
  } catch (...) {
    return 0;
  }
  });
}

// No extended error, as documented.
BOOL WINAPI IsValidSid(PSID pSid) {
  return winplat::edge::always("IsValidSid", {}, [&]() -> BOOL {
  return read_sid(static_cast<const BYTE*>(pSid), SECURITY_MAX_SID_SIZE) ? TRUE : FALSE;
  });
}

DWORD WINAPI GetLengthSid(PSID pSid) {
  return winplat::edge::always("GetLengthSid", {}, [&]() -> DWORD {
  auto* b = static_cast<const BYTE*>(pSid);
  return b ? 8u + 4u * b[1] : 0;
  });
}

BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2) {
  return winplat::edge::always("EqualSid", {}, [&]() -> BOOL {
    auto a = read_sid(static_cast<const BYTE*>(pSid1), SECURITY_MAX_SID_SIZE);
    auto b = read_sid(static_cast<const BYTE*>(pSid2), SECURITY_MAX_SID_SIZE);
    ::SetLastError(ERROR_SUCCESS);
    if (!a || !b) return fail(ERROR_INVALID_SID);
    return *a == *b;
  });
}
