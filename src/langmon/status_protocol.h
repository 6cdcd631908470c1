// The printer's status as the monitor reads and judges it: the vendor status request through the port
// monitor below, the error code the state flags stand for, waits for phases, and whether the printer
// can be reached at all.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

// Reads the block into Status, StatusRaw and StatusShown, with the no-tape correction and the hidden
// warnings; the counter and the loaded media follow. The status-read message on failure.
BOOL ReadPrinterStatus(LM_PORT_RECORD* port);
// The media step of ReadPrinterStatus alone.
BOOL RefreshLoadedMedia(LM_PORT_RECORD* port);
// The label-jam and label-cut warnings are hidden unless a run was under way (model A).
void UpdateSuppressMask(LM_PORT_RECORD* port);

// Rewrites the error code (Status byte 2) from the state flags; `phase` is the printer's phase the
// activity-dependent rules ask for.
void ClassifyPrinterStatus(LM_PORT_RECORD* port, BYTE phase);

inline constexpr UINT16 kPhaseListEnd = 0xFFFF;
// Waits for each phase of the list in turn (polling every 500 ms); 1305 when timeoutMs passes.
BOOL WaitPrinterStatus(LM_PORT_RECORD* port, const UINT16* phases, DWORD timeoutMs, BOOL stopOnError);

BOOL IsPrinterUnreachable(const LM_PORT_RECORD* port);
