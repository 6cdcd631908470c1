#include "driver/gdi/pdev_accessors.h"

INT32 GetJobPageCount(const PDEV* p) { return p->pagesOfJob; }

INT32* GetHeaderSentFlag(PDEV* p) { return &p->headerSent; }

INT32 GetRecordCopyCount(const PDEV* p) { return p->copyCount; }

void SetRecordCopyCount(PDEV* p, INT32 copies) { p->copyCount = copies; }

WORD* GetReservedWord(PDEV* p) { return &p->reservedWord; }

void ClearReservedWord(PDEV* p) { p->reservedWord = 0; }
