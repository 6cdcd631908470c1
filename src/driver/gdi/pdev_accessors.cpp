#include "driver/gdi/pdev_accessors.h"

INT32 GetJobPageCount(const PDEV* p) { return p->pagesOfJob; }

INT32* GetHeaderSentFlag(PDEV* p) { return &p->headerSent; }

INT32 GetRecordCopyCount(const PDEV* p) { return p->copyCount; }

void SetRecordCopyCount(PDEV* p, INT32 copies) { p->copyCount = copies; }

WORD* GetReservedWord(PDEV* p) { return &p->reservedWord; }

void ClearReservedWord(PDEV* p) { p->reservedWord = 0; }

BAND_BITMAP_DESC* GetBandBitmapDesc(PDEV* p) { return &p->bandBitmap; }

INT32 GetOrientationCopy(const PDEV* p) { return p->orientationCopy; }

BYTE* GetBitmapBits(const BITMAP_DESC* bitmap, INT32* count) {
  if (count) *count = 0;
  return bitmap->bits;
}

BYTE* NextBitmapRow(const BITMAP_DESC* bitmap, BYTE* row) { return row + bitmap->rowBytes; }

INT_PTR SameValue(INT_PTR value) { return value; }

INT32 AnswerZero() { return 0; }

INT32 AnswerOne() { return 1; }
