// The printer's conditions as its status block reports them: each raises an error code, state flags
// (byte 5), second flags (byte 11) or a phase, or changes bytes of the block (the cartridge's kind and
// restrictions, the long-tape block, the label winder). Conditions with an error code stop the run.
#pragma once
#include <cstdint>
#include <string_view>

namespace sim {

// A byte of the block the condition sets, or, for a bit set, ORs in.
struct BytePatch {
  uint8_t at = 0, value = 0;
  bool bits = false;
};

struct Condition {
  std::string_view name;  // as a fault script names it
  uint8_t error = 0;      // byte 2
  uint8_t flags = 0;      // byte 5
  uint8_t flags2 = 0;     // byte 11
  uint8_t phase = 0;      // byte 1 while it holds; 0: the printer's own phase
  BytePatch patch[3] = {};
  // The long-tape block: byte 33, then the total and used length (34..37 and 42..45, again as 16-bit
  // values at 46..47 and 48..49).
  uint8_t extended = 0;
  uint32_t total = 0, used = 0;
  // Belongs to the loaded cartridge: gone when another tape is loaded.
  bool cartridge = false;
};

// nullptr when the name is not known.
const Condition* FindCondition(std::string_view name);

// The printer's own error for a stream it cannot parse.
inline constexpr uint8_t kDataError = 64;
// Status bytes the conditions name.
inline constexpr uint8_t kWidthByte = 3, kKindByte = 4, kPreCutByte = 8, kSubKindByte = 21,
                         kRestrictionByte = 22, kTapeTypeReadByte = 23, kWinderByte = 32, kExtendedByte = 33,
                         kCartridgeIdByte = 59, kLongSpeedByte = 61, kLongRestrictionByte = 62;

}  // namespace sim
