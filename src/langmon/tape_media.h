// The tapes the monitor knows, the media code and width of the loaded tape as the status block
// describes it, and how much of a long-tape cartridge is used up.
#pragma once
#include <windows.h>

#include <span>

#include "driver/common/model_records.h"

struct LM_PORT_RECORD;

// The monitor's own tape table (string ids of its string table), ending with the row {0, -1}.
std::span<const TAPE_TABLE> LmTapeTable();
// The row carrying `media`, nullptr for none (the end row is never found).
const TAPE_TABLE* FindLmTape(INT32 media);
// Tape width in mm of a width code (status byte 3), 0 for a code that names no width.
int TapeWidthMm(BYTE widthCode);

// Media code by tape kind, then width code; a block that names no known tape leaves *media alone.
// The width follows the width code whatever the kind. Either output may be null.
void StatusToMedia(const BYTE* block, INT32* media, INT32* widthMm);

inline constexpr int kLongTapeNone = -1;
// 0, 95, 100 or 105 by the used share of a long-tape cartridge; -1 when there is no extended block.
int LongTapeLevel(const LM_PORT_RECORD* port);
