#include "driver/gdi/private_escape.h"

#include <cstring>

#include <wingdi.h>

#include "driver/gdi/job_header.h"

namespace {

DWORD ReadDword(const void* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}

// The number asked about may come as a WORD; only its low 16 bits count.
ULONG QuerySupport(ULONG cjIn, const void* pvIn) {
  if (!pvIn || cjIn < 2) return 0;
  WORD asked;
  std::memcpy(&asked, pvIn, 2);
  return asked == QUERYESCSUPPORT || asked == SETCOPYCOUNT || asked == kPrivateEscape;
}

ULONG SetCopyCount(PDEV* p, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pvOut && cjOut < 4) return 0;
  if (pvIn && cjIn >= 4) p->copyCount = static_cast<INT32>(ReadDword(pvIn));
  if (pvOut) std::memcpy(pvOut, &p->copyCount, 4);
  return 1;
}

ULONG StoreJobData(PDEV* p, ULONG cjIn, const BYTE* in) {
  if (cjIn != kEscJobDataSize || !EscapePermitted(p->dm)) return 0;
  std::memcpy(&p->escapeData, in + 4, sizeof p->escapeData);
  // The header carries the job data; it goes out now unless it already has.
  if (!p->headerSent) SendJobHeader(p);
  return 1;
}

ULONG StoreOverrides(PDEV* p, ULONG cjIn, const BYTE* in) {
  if (cjIn != kEscOverridesSize || !EscapePermitted(p->dm)) return 0;
  std::memcpy(&p->escapeOverrides, in + 4, sizeof p->escapeOverrides);
  return 1;
}

}  // namespace

bool EscapePermitted(const PRIVATE_DEVMODE* dm) {
  return IsMarked(dm) && (dm->appFlags & kAppFlagEscapeAllowed);
}

ULONG RecordEscape(PDEV* p, ULONG iEsc, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (iEsc == QUERYESCSUPPORT) return QuerySupport(cjIn, pvIn);
  if (iEsc == SETCOPYCOUNT) return SetCopyCount(p, cjIn, pvIn, cjOut, pvOut);
  if (iEsc != kPrivateEscape || !pvIn || cjIn < 4) return 0;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  switch (ReadDword(in)) {
    case 1: return StoreJobData(p, cjIn, in);
    case 2: return StoreOverrides(p, cjIn, in);
    default: return 0;
  }
}
