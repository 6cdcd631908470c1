// Memory, arithmetic and rectangle helpers of the driver common library.
#pragma once
#include <windows.h>

void CopyBytes(void* dst, const void* src, SIZE_T n);  // the areas must not overlap
void FillBytes(void* dst, SIZE_T n, BYTE value);
void ZeroBytes(void* dst, SIZE_T n);
void FillBytesFF(void* dst, SIZE_T n);
// Zero-filled global memory; nullptr on failure.
void* AllocZeroed(SIZE_T n);
void FreeAllocated(void* p);
// 16-byte records (rectangles): both return 1.
int ClearRecord16(void* record);
int CopyRecord16(void* dst, const void* src);

UINT32 Multiply32(UINT32 a, UINT32 b);
// (a + b - 1) / b; b is non-zero by contract.
UINT32 CeilDiv(UINT32 a, UINT32 b);
// out = the overlap of a and b. 1 when right >= left and bottom >= top (touching rectangles count),
// else out is cleared and 0; 0 when an argument is missing.
int IntersectRects(RECT* out, const RECT* a, const RECT* b);
// out = the bounding rectangle of a and b, with the same result rule.
int UniteRects(RECT* out, const RECT* a, const RECT* b);
// (5 red + 9 green + 2 blue) / 16 on the low bytes of the three values.
int GreyLevel(DWORD red, DWORD green, DWORD blue);
