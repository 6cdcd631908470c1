// What the paper page reads from the printer's status block (multi-byte values big-endian): the paper
// code of the loaded tape, and how much of a long-tape cartridge is used.
#pragma once
#include <windows.h>

// The paper code of the tape the block reports; -1 when the block's error code is not one under which
// the tape is known, or the tape is not one the model decodes.
int DecodeLoadedPaperCode(const BYTE* block, int size);

// Model A: the message on the remaining tape (601 plenty, 602 low, 603 nearly out, 604 unusable), 0
// when the block reports no remaining tape.
UINT RemainingTapeMessageId(const BYTE* block, int size);
