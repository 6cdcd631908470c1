#include "driver/common/devmode.h"
#include "driver/common/memory_helpers.h"
#include "driver/common/string_helpers.h"

namespace {

BYTE* At(PRIVATE_DEVMODE* dm, size_t offset) { return reinterpret_cast<BYTE*>(dm) + offset; }
const BYTE* At(const PRIVATE_DEVMODE* dm, size_t offset) { return reinterpret_cast<const BYTE*>(dm) + offset; }

void CopyRange(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src, size_t first, size_t end) {
  if (dst && src) CopyBytes(At(dst, first), At(src, first), end - first);
}

}  // namespace

void CopyPublicPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src) { CopyRange(dst, src, 0, kPublicDevModeSize); }

void CopyApplicationPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src) {
  CopyRange(dst, src, kPublicDevModeSize, offsetof(PRIVATE_DEVMODE, customLength));
}

void CopySettingsPart(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src) {
  CopyRange(dst, src, offsetof(PRIVATE_DEVMODE, customLength), offsetof(PRIVATE_DEVMODE, signature));
}

void CopySignature(PRIVATE_DEVMODE* dst, const PRIVATE_DEVMODE* src) {
  CopyRange(dst, src, offsetof(PRIVATE_DEVMODE, signature), sizeof(PRIVATE_DEVMODE));
}

void CopyDevModeBuffer(DEVMODE_BUFFER* dst, const DEVMODE_BUFFER* src) {
  if (dst && src) CopyBytes(dst, src, sizeof(DEVMODE_BUFFER));
}

void SetDevModeSignature(PRIVATE_DEVMODE* dm) {
  if (dm) dm->signature = kDevModeSignature;
}

BYTE* GetPrivatePart(PRIVATE_DEVMODE* dm) { return dm ? At(dm, kPublicDevModeSize) : nullptr; }

INT32* GetCustomLengths(PRIVATE_DEVMODE* dm) { return dm ? dm->customLength : nullptr; }

BYTE* GetPrivateValue(DEVMODE_BUFFER* buffer) { return buffer ? buffer->privateValue : nullptr; }

WORD GetDevModeDriverVersion() { return kDevModeDriverVersion; }

int CopyIdentityText(LPSTR out, int size) {
  BoundedCopyNarrow(out, kIdentityText, size);
  return NarrowLength(out);
}

bool HasOptionsPriority(const PRIVATE_DEVMODE* dm) { return dm && (dm->priorityFlags & kPriorityOptions); }

bool HasGraphicsPriority(const PRIVATE_DEVMODE* dm) { return dm && (dm->priorityFlags & kPriorityGraphics); }
