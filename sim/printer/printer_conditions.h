// The printer's conditions as its status block reports them: each raises an error code, state flags
// (byte 5), second flags (byte 11) or a phase. Conditions with an error code stop the run.
#pragma once
#include <cstdint>
#include <string_view>

namespace sim {

struct Condition {
  std::string_view name;  // as a fault script names it
  uint8_t error;          // byte 2
  uint8_t flags;          // byte 5
  uint8_t flags2;         // byte 11
  uint8_t phase;          // byte 1 while it holds; 0: the printer's own phase
};

// nullptr when the name is not known.
const Condition* FindCondition(std::string_view name);

// The printer's own error for a stream it cannot parse.
inline constexpr uint8_t kDataError = 64;

}  // namespace sim
