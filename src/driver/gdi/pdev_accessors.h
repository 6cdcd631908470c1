// Small accessors of the device record for the other parts of the driver. Each takes a valid record.
#pragma once
#include "driver/gdi/pdev.h"

INT32 GetJobPageCount(const PDEV* p);
INT32* GetHeaderSentFlag(PDEV* p);
INT32 GetRecordCopyCount(const PDEV* p);
void SetRecordCopyCount(PDEV* p, INT32 copies);
WORD* GetReservedWord(PDEV* p);
void ClearReservedWord(PDEV* p);
