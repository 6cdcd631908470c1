/*
 * Maps a status block to a media code and a width, and measures how far a long-tape cartridge is
 * used. Special tape kinds are tried first, and blocks they do not settle go by the width code,
 * whose table also supplies the millimetres. The media code is the key into the tape table.
 * LongTapeLevel takes LoadedMedia from the port instead of deriving it, so that field has to match
 * the stored status. Both tables are chosen by model at build time.
 */
#include "langmon/tape_media.h"

#include <cstdint>
#include <limits>

#include "driver/common/model.h"
#include "langmon/port_record.h"
#include "langmon/status_block.h"

namespace {

// The general rule: width code, media code (0 for none) and width in mm.
struct WidthRow {
  BYTE code;
  INT32 media;
  // Whole millimetres, unlike the tape table's width in tenths: 24 here is 240 there.
  int mm;
};

#ifdef ORBELL_MODEL_A
// The row with string id 0 must stay last, since FindLmTape stops there and would miss a row
// behind it.
constexpr TAPE_TABLE kLmTapes[] = {
    {600, 274, 40, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {601, 259, 60, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {602, 260, 90, 4200, 6, 0, 7, 0, TAPE_FLAG_CONTINUOUS},
    {603, 261, 120, 4200, 9, 0, 9, 0, TAPE_FLAG_CONTINUOUS},
    {604, 262, 180, 4200, 13, 0, 14, 0, TAPE_FLAG_CONTINUOUS},
    {605, 263, 240, 4200, 19, 0, 19, 0, TAPE_FLAG_CONTINUOUS},
    {606, 264, 360, 4200, 27, 0, 27, 0, TAPE_FLAG_CONTINUOUS},
    {627, 309, 500, 4200, 10, 0, 10, 0, TAPE_FLAG_CONTINUOUS},
    {607, 275, 240, 4100, 18, 0, 24, 0, TAPE_FLAG_CONTINUOUS},
    {609, 277, 240, 4000, 19, 0, 19, 0, TAPE_FLAG_CONTINUOUS},
    {608, 276, 360, 4100, 240, 0, 26, 0, TAPE_FLAG_CONTINUOUS},
    {704, 1560, 239, 92, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {705, 1561, 239, 122, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {708, 1660, 239, 80, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {709, 1661, 239, 110, 0, 0, 0, 0, TAPE_FLAG_DIE_CUT},
    {0, -1, 0, 0, 0, 0, 0, 0, 0},
};
// Letters 'Q'..'W' and '[' are the newer cartridges' codes for the same widths. 6 is 36 mm unless
// pre-cut labels are loaded (then no media code).
constexpr WidthRow kWidths[] = {
    {1, 259, 6},    {'Q', 259, 6},  {2, 260, 9},  {'R', 260, 9},  {3, 261, 12},  {'S', 261, 12},
    {4, 262, 18},   {'T', 262, 18}, {5, 263, 24}, {'U', 263, 24}, {17, 275, 24}, {6, 264, 36},
    {'V', 264, 36}, {18, 276, 36},  {7, 309, 50}, {'W', 309, 50}, {11, 274, 4},  {'[', 274, 4},
};
#else
// Media 264 and 276 have no row here, so a code found through kWidths (6 gives 264) can still make
// FindLmTape return nullptr.
constexpr TAPE_TABLE kLmTapes[] = {
    {600, 274, 40, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {601, 259, 60, 4200, 5, 0, 4, 0, TAPE_FLAG_CONTINUOUS},
    {602, 260, 90, 4200, 7, 0, 7, 0, TAPE_FLAG_CONTINUOUS},
    {603, 261, 120, 4200, 9, 0, 9, 0, TAPE_FLAG_CONTINUOUS},
    {604, 262, 180, 4200, 14, 0, 14, 0, TAPE_FLAG_CONTINUOUS},
    {605, 263, 240, 4200, 29, 0, 30, 0, TAPE_FLAG_CONTINUOUS},
    {607, 275, 240, 4100, 29, 0, 30, 0, TAPE_FLAG_CONTINUOUS},
    {609, 277, 240, 4000, 30, 0, 30, 0, TAPE_FLAG_CONTINUOUS},
    {0, -1, 0, 0, 0, 0, 0, 0, 0},
};
constexpr WidthRow kWidths[] = {
    {1, 259, 6},   {2, 260, 9},  {3, 261, 12},  {4, 262, 18}, {5, 263, 24},
    {17, 275, 24}, {6, 264, 36}, {18, 276, 36}, {11, 274, 4},
};
#endif

constexpr BYTE kPreCutLoaded = 0x80;
constexpr INT32 kNoMedia = 0;

const WidthRow* FindWidth(BYTE code) {
  for (const WidthRow& row : kWidths)
    if (row.code == code) return &row;
  return nullptr;
}

INT32 GeneralMedia(const BYTE* block) {
  BYTE code = block[status::kWidthCode];
  // Tested before the lookup, which would answer 264 for code 6. TapeWidthMm does not look at this
  // flag and still says 36.
  if (code == 6 && (block[status::kPreCutFlags] & kPreCutLoaded)) return kNoMedia;
  const WidthRow* row = FindWidth(code);
  return row ? row->media : kNoMedia;
}

// Die-cut labels on a long-tape base say which label they are in the sub-kind byte.
INT32 SubKindMedia(BYTE kind, BYTE sub) {
  if constexpr (kModelA) {
    // An unknown sub-kind gives no media on this model, while the other branch ends in a
    // catch-all: sub-kind 7 of kind 99 gives kNoMedia here and 1562 there.
    if (kind == 99) return sub == 0x8E ? 1561 : sub == 0x9E ? 1560 : kNoMedia;
    return sub == 0xAE ? 1661 : sub == 0xBE ? 1660 : kNoMedia;
  } else {
    if (kind == 99) return sub == 5 ? 1560 : sub == 21 ? 1559 : sub == 49 ? 1561 : 1562;
    return sub == 220 ? 1661 : sub == 236 ? 1660 : sub == 252 ? 1659 : 1662;
  }
}

INT32 MediaOf(const BYTE* block) {
  BYTE kind = block[status::kTapeKind], code = block[status::kWidthCode];
  switch (kind) {
    case 16:  // cable tapes
      // By width code alone, 5 would give 263. Codes not named for this kind leave the switch for
      // the general rule, so code 4 gives 262.
      if (code == 5 || code == 17) return 275;
      if (code == 6 || code == 18) return 276;
      break;
    case 17:  // index tape
      if (code == 5) return 277;
      break;
    case 99:
    case 102:
      return SubKindMedia(kind, block[status::kSubKind]);
    case kTapeKindCartridge:
      if constexpr (kModelA) {
        UINT32 id = status::Be16(block, status::kCartridgeId);
        if (id == 700) return 1561;
        if (id == 701) return 1661;
      }
      break;
    default:
      break;
  }
  return GeneralMedia(block);
}

}  // namespace

std::span<const TAPE_TABLE> LmTapeTable() { return kLmTapes; }

const TAPE_TABLE* FindLmTape(INT32 media) {
  for (const TAPE_TABLE& row : kLmTapes) {
    if (row.stringId == 0) break;
    if (row.paperCode == media) return &row;
  }
  return nullptr;
}

int TapeWidthMm(BYTE widthCode) {
  const WidthRow* row = FindWidth(widthCode);
  return row ? row->mm : 0;
}

void StatusToMedia(const BYTE* block, INT32* media, INT32* widthMm) {
  if (!block) return;
  INT32 found = MediaOf(block);
  // The caller's value survives when nothing was found, so it has to be set beforehand. The width
  // is written even then, as 0 for an unknown code.
  if (media && found != kNoMedia) *media = found;
  if (widthMm) *widthMm = TapeWidthMm(block[status::kWidthCode]);
}

int LongTapeLevel(const LM_PORT_RECORD* port) {
  if constexpr (!kModelA) return kLongTapeNone;  // model B's block has no extended part
  const BYTE* s = port->Status;
  if (s[status::kExtended] == 0) return kLongTapeNone;
  const TAPE_TABLE* row = FindLmTape(port->LoadedMedia);
  uint64_t used, total;
  // Die-cut cartridges are measured by two 16-bit counters, the others by 32-bit lengths. A medium
  // without a row goes by length.
  if (row && (row->flags & TAPE_FLAG_DIE_CUT)) {
    total = status::Be16(s, status::kCartridgeTotal);
    used = status::Be16(s, status::kCartridgeUsed);
  } else {
    used = status::Be32(s, status::kUsedLength);
    total = status::Be32(s, status::kTotalLength);
    // The second total stands in when the first is zero, scaled by 25.4: 1000 becomes 25400. The
    // 64-bit cast keeps the product from overflowing.
    if (total == 0) total = uint64_t(status::Be32(s, status::kTotalLength2)) * 254 / 10;
  }
  // Nothing to measure against: the cartridge counts as used up.
  if (total == 0) return 105;
  // The division rounds down, so a level starts only at its full percentage: 949 of 1000 gives 94
  // and level 0, 950 gives 95.
  uint64_t ratio = used * 100 / total;
  if (ratio > uint64_t(std::numeric_limits<INT32>::max())) return 105;
  if (ratio < 95) return 0;
  if (ratio < 100) return 95;
  if (ratio < 105) return 100;
  return 105;
}
