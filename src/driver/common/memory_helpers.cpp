#include <algorithm>

#include "driver/common/memory_helpers.h"

void CopyBytes(void* dst, const void* src, SIZE_T n) {
  if (n) CopyMemory(dst, src, n);
}

void FillBytes(void* dst, SIZE_T n, BYTE value) {
  if (n) FillMemory(dst, n, value);
}

void ZeroBytes(void* dst, SIZE_T n) { FillBytes(dst, n, 0); }

void FillBytesFF(void* dst, SIZE_T n) { FillBytes(dst, n, 0xFF); }

void* AllocZeroed(SIZE_T n) { return GlobalAlloc(GPTR, n); }

void FreeAllocated(void* p) {
  if (p) GlobalFree(p);
}

int ClearRecord16(void* record) {
  ZeroBytes(record, 16);
  return 1;
}

int CopyRecord16(void* dst, const void* src) {
  CopyBytes(dst, src, 16);
  return 1;
}

UINT32 Multiply32(UINT32 a, UINT32 b) { return a * b; }

UINT32 CeilDiv(UINT32 a, UINT32 b) { return (a + b - 1) / b; }

namespace {

int KeepIfOrdered(RECT* out, const RECT& r) {
  if (r.right >= r.left && r.bottom >= r.top) {
    *out = r;
    return 1;
  }
  *out = RECT{0, 0, 0, 0};
  return 0;
}

}  // namespace

int IntersectRects(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return 0;
  return KeepIfOrdered(out, RECT{std::max(a->left, b->left), std::max(a->top, b->top),
                                 std::min(a->right, b->right), std::min(a->bottom, b->bottom)});
}

int UniteRects(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return 0;
  return KeepIfOrdered(out, RECT{std::min(a->left, b->left), std::min(a->top, b->top),
                                 std::max(a->right, b->right), std::max(a->bottom, b->bottom)});
}

int GreyLevel(DWORD red, DWORD green, DWORD blue) {
  return static_cast<int>((5 * (red & 0xFF) + 9 * (green & 0xFF) + 2 * (blue & 0xFF)) >> 4);
}
