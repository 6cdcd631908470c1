// The printer's status block as the language monitor hands it over (model A 78 bytes, model B 24;
// multi-byte values big-endian; its offsets and the per-user choices value are the language monitor's
// records), and what the driver's pages make of it.
#pragma once
#include <windows.h>

#include "driver/common/model.h"
#include "common/lm_records.h"

// Model A: whether the tape-width block reports remaining tape. 0 for a missing block or when byte 33
// is 0; for a cartridge (kind 151) 1 when its total length is non-zero; otherwise 1 when the total in
// either unit is non-zero. Model B: always 0.
int HasTapeRemaining(const BYTE* block, int size);
