/*
 * Turns a raw status block into a paper code or a message id by table lookup and integer
 * arithmetic, keeping no state between calls. For the paper code, the error byte is filtered
 * first, then the tape kind is tried with one further field, and the width alone decides only when
 * no kind rule fits. The remaining-tape path uses none of these tables; it computes a percentage
 * from the block's length fields and sorts it into steps. The tables differ by model, while the
 * code that walks them is shared.
 */
#include "driver/ui/tape_status_decoding.h"

#include <cstdint>
#include <span>

#include "driver/common/tape_status.h"

namespace {

// Which byte a kind's rule reads.
enum class Field { kWidth, kSubCode, kMediaId };
constexpr int kAnyOther = -1;

// Rules are tried in table order and the first match wins, so a kAnyOther row must come after the
// other rows of its kind or it would hide them.
struct KindRule {
  BYTE kind;
  Field field;
  int value;  // kAnyOther: every value no earlier rule of the kind took
  int paperCode;
};

struct WidthRule {
  BYTE width;
  int paperCode;
  bool unlessBit7 = false;  // not taken when bit 7 of byte 8 is set
};

struct ErrorRange {
  BYTE low, high;
};

#if defined(ORBELL_MODEL_A)
// Both ends of a range are included: {64, 69} accepts 64 and 69 but not 70. A single code is
// written as a range with equal ends.
constexpr ErrorRange kAcceptedErrors[] = {{0, 1}, {21, 21}, {36, 36}, {48, 48}, {64, 69}, {80, 89}, {94, 96}};
constexpr KindRule kKindRules[] = {
    {16, Field::kWidth, 5, 275},        {16, Field::kWidth, 17, 275},       {16, Field::kWidth, 6, 276},
    {16, Field::kWidth, 18, 276},       {17, Field::kWidth, 5, 277},        {99, Field::kSubCode, 142, 1561},
    {99, Field::kSubCode, 158, 1560},   {102, Field::kSubCode, 174, 1661},  {102, Field::kSubCode, 190, 1660},
    {151, Field::kMediaId, 700, 1561},  {151, Field::kMediaId, 701, 1661},
};
constexpr WidthRule kWidthRules[] = {
    {1, 259},  {81, 259}, {2, 260},  {82, 260}, {3, 261},  {83, 261},       {4, 262},
    {84, 262}, {5, 263},  {85, 263}, {6, 264, true}, {86, 264}, {7, 309}, {87, 309},
    {11, 274}, {91, 274}, {17, 275}, {18, 276},
};
#else
constexpr ErrorRange kAcceptedErrors[] = {{0, 1}, {21, 21}, {36, 36}, {48, 48}, {64, 69}};
constexpr KindRule kKindRules[] = {
    {16, Field::kWidth, 5, 275},            {16, Field::kWidth, 17, 275},        {16, Field::kWidth, 6, 276},
    {16, Field::kWidth, 18, 276},           {17, Field::kWidth, 5, 277},         {99, Field::kSubCode, 5, 1560},
    {99, Field::kSubCode, 21, 1559},        {99, Field::kSubCode, 49, 1561},     {99, Field::kSubCode, kAnyOther, 1562},
    {102, Field::kSubCode, 220, 1661},      {102, Field::kSubCode, 236, 1660},   {102, Field::kSubCode, 252, 1659},
    {102, Field::kSubCode, kAnyOther, 1662},
};
constexpr WidthRule kWidthRules[] = {
    {1, 259}, {2, 260}, {3, 261}, {4, 262}, {5, 263}, {6, 264, true}, {11, 274}, {17, 275}, {18, 276},
};
#endif

// The smallest block accepted for decoding, just long enough to hold the sub code byte. The media
// id is not covered by this and has its own size test in FieldValue.
constexpr int kStatusMinimum = kStatusMediaSubCode + 1;

UINT32 BigEndian16(const BYTE* b) { return (static_cast<UINT32>(b[0]) << 8) | b[1]; }
UINT32 BigEndian32(const BYTE* b) {
  return (static_cast<UINT32>(b[0]) << 24) | (static_cast<UINT32>(b[1]) << 16) | (static_cast<UINT32>(b[2]) << 8) | b[3];
}

bool Accepted(BYTE error) {
  for (const ErrorRange& r : kAcceptedErrors)
    if (error >= r.low && error <= r.high) return true;
  return false;
}

// The value a rule compares, -1 when the block is too short to hold it.
int FieldValue(std::span<const BYTE> b, Field field) {
  switch (field) {
    case Field::kWidth:
      return b[kStatusTapeWidth];
    case Field::kSubCode:
      return b[kStatusMediaSubCode];
    case Field::kMediaId:
      // The id takes two bytes, so the index after kStatusMediaId must exist too. A 16-bit value
      // is never negative, so -1 matches none of the listed ids.
      return b.size() > static_cast<size_t>(kStatusMediaId) + 1 ? static_cast<int>(BigEndian16(&b[kStatusMediaId])) : -1;
  }
  return -1;
}

int ByKind(std::span<const BYTE> b) {
  for (const KindRule& r : kKindRules) {
    if (r.kind != b[kStatusTapeKind]) continue;
    // kAnyOther is tested first and accepts the kind whatever the field holds. In model B, kind 99
    // with sub code 49 gives 1561, while sub code 7 falls through to the last row of that kind and
    // gives 1562.
    if (r.value == kAnyOther || FieldValue(b, r.field) == r.value) return r.paperCode;
  }
  return -1;
}

int ByWidth(std::span<const BYTE> b) {
  for (const WidthRule& r : kWidthRules) {
    if (r.width != b[kStatusTapeWidth]) continue;
    // Width 6 with bit 7 set skips its row, and as no other row has that width the answer is -1.
    if (r.unlessBit7 && (b[kStatusFlags] & 0x80)) continue;
    return r.paperCode;
  }
  return -1;
}

// Percent of the cartridge used, in 64 bits so that large lengths cannot wrap; -1 when the block
// shows nothing, kUnusable when the total cannot be used.
constexpr int64_t kShowNothing = -1;
constexpr int64_t kUnusable = INT64_MAX;

// The cartridge kind has 16-bit counters, other kinds 32-bit ones. The division drops the fraction
// and the result can pass 100: 1049 used of 1000 gives 104.
int64_t PercentUsed(const BYTE* b) {
  if (b[kStatusTapeKind] == kTapeKindCartridge) {
    int64_t total = BigEndian16(b + kStatusCartridgeTotal), used = BigEndian16(b + kStatusCartridgeUsed);
    return total == 0 ? kShowNothing : used * 100 / total;
  }
  int64_t total = BigEndian32(b + kStatusTotalLength), second = BigEndian32(b + kStatusTotalLength2);
  int64_t used = BigEndian32(b + kStatusUsedLength);
  if (total == 0 && second == 0) return kShowNothing;
  if (total != 0) return used * 100 / total;
  // The second unit's total in 0.1 of the first unit.
  int64_t scaled = second * 254;
  if (scaled < 10) return kUnusable;
  // Used length is compared with the converted second total. With second 10, scaled is 2540 and
  // the divisor 254, so a used length of 127 gives 50 percent.
  return used * 100 / (scaled / 10);
}

}  // namespace

int DecodeLoadedPaperCode(const BYTE* block, int size) {
  if (!block || size < kStatusMinimum) return -1;
  std::span<const BYTE> b(block, static_cast<size_t>(size));
  if (!Accepted(b[kStatusErrorCode])) return -1;
  int code = ByKind(b);
  // The kind takes precedence because the same width can mean another paper: kind 17 with width 5
  // gives 277, though the width alone would give 263.
  return code >= 0 ? code : ByWidth(b);
}

UINT RemainingTapeMessageId(const BYTE* block, int size) {
  // The second size test makes sure that both bytes of the cartridge's used counter are inside the
  // block.
  if (!block || size < static_cast<int>(kTapeStatusBlockSize) || size <= kStatusCartridgeUsed + 1) return 0;
  if (block[kStatusHasRemaining] == 0) return 0;
  int64_t p = PercentUsed(block);
  if (p == kShowNothing) return 0;
  // Each limit belongs to the higher step: 94 gives 601, 95 gives 602, 100 gives 603 and 105 gives
  // 604.
  if (p < 95) return 601;
  if (p < 100) return 602;
  if (p < 105) return 603;
  return 604;
}
