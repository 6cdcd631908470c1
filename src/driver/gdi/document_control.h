// The steps the document, page and band entry points share.
#pragma once
#include <winddi.h>

#include "driver/gdi/pdev.h"

// The job's end packet: command 0x40 without parameters.
inline constexpr BYTE kJobEndPacket[] = {0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};
inline constexpr BYTE kPageEnd = 0x0C;

// The record behind a surface GDI passed; nullptr (with ERROR_INVALID_PARAMETER) when it is not valid.
PDEV* DocumentRecord(SURFOBJ* pso);
// A label application that marked the DEVMODE and may use the escape sends the header itself.
bool HeaderLeftToEscape(const PDEV* p);
// Job header and setting packets once per job, then the job is open.
void BeginJob(PDEV* p);
void SendPageEnd(PDEV* p);
// True while the job's writes reach the spooler; after a refused write false with the spooler's error,
// so that the application learns the job is lost.
bool JobWriteResult(const PDEV* p);
// Band `index` becomes current and its origin goes to the record and to `out` (when given).
void MoveToBand(PDEV* p, INT32 index, POINTL* out);
