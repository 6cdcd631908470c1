// Small accessors of the device record for the other parts of the driver. Each takes a valid record.
#pragma once
#include "driver/gdi/pdev.h"

INT32 GetJobPageCount(const PDEV* p);
INT32* GetHeaderSentFlag(PDEV* p);
INT32 GetRecordCopyCount(const PDEV* p);
void SetRecordCopyCount(PDEV* p, INT32 copies);
WORD* GetReservedWord(PDEV* p);
void ClearReservedWord(PDEV* p);

// The band bitmap description and the orientation copy the band sender reads.
BAND_BITMAP_DESC* GetBandBitmapDesc(PDEV* p);
INT32 GetOrientationCopy(const PDEV* p);
// The bits of a bitmap description; the caller's count is set to 0.
BYTE* GetBitmapBits(const BITMAP_DESC* bitmap, INT32* count);
// The address one row further down the bitmap.
BYTE* NextBitmapRow(const BITMAP_DESC* bitmap, BYTE* row);
// Routines that answer their argument, 0 and 1.
INT_PTR SameValue(INT_PTR value);
INT32 AnswerZero();
INT32 AnswerOne();
