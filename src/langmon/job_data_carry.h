// The job data file sent to the printer again (copies 2 and on, the resend after a reprint question):
// read in pieces, each through the override walk, with the bytes the walk has not taken yet carried
// into the next piece.
#pragma once
#include <windows.h>

#include "common/scoped_handles.h"
#include "langmon/port_record.h"

// Room for a whole read piece next to what a packet cut at its end leaves over.
inline constexpr DWORD kJobDataCarryBytes = 8192;

struct JobDataCarry {
  HeapBlock<BYTE> carry = AllocHeapBlock<BYTE>(kJobDataCarryBytes);
  HeapBlock<BYTE> out = AllocHeapBlock<BYTE>(kJobDataCarryBytes);
  DWORD carried = 0;
};

// How much of `left` this turn may read next to `carried`; `wait` while a paced printer lacks room.
// False when the winder question ends the job.
bool NextJobDataPiece(LM_PORT_RECORD* port, UINT64 left, DWORD carried, DWORD* piece, bool* wait);

// What the walk takes of the carried bytes goes to the printer (all of them when it takes none) and is
// counted; the rest stays carried. False when the printer did not take it.
bool SendCarriedJobData(LM_PORT_RECORD* port, JobDataCarry& b);
