// Tests of the loaded tape against what a job, a feed or the label winder needs.
#pragma once
#include <windows.h>

struct LM_PORT_RECORD;

BOOL IsCleaningTape(const LM_PORT_RECORD* port);
// kCheckTapeType when the cartridge's type was not read or its long-tape block is invalid, else 0.
DWORD TapeTypeCheck(const LM_PORT_RECORD* port);
BOOL TapeTypeUnread(const LM_PORT_RECORD* port);
// False for the narrow tapes (and 12 mm tape of kind 112) that the attached label winder cannot take.
BOOL WinderAcceptsTape(const LM_PORT_RECORD* port);
// True unless the label winder is attached and a run has stopped in a phase.
BOOL WinderIdleTest(const LM_PORT_RECORD* port);

// The feed request's two values: flags (bit 0: skip the tape-cut test) and the cut value.
struct FeedOptions {
  INT32 flags;
  INT32 cut;
};
// The check that refuses the feed, or 0.
DWORD FeedTapeCheck(const LM_PORT_RECORD* port, const FeedOptions& options);
