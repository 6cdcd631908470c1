#include "printer/printer_conditions.h"

namespace sim {
namespace {

constexpr Condition kConditions[] = {
    {"cover open", 69, 0x80, 0, 0},
    {"tape end", 66, 0, 0x40, 0},
    {"label not found", 67, 0, 0x20, 0},
    {"cutter fault", 1, 0x02, 0, 0},
    {"overheated", 21, 0x04, 0, 0},
    {"motor fault", 48, 0x01, 0, 0},
    {"low voltage", 34, 0x08, 0, 0},
    {"switched off", 35, 0x20, 0, 0},
    {"stopped at the printer", 32, 0x10, 0, 0},
    {"tape left at the outlet", 36, 0, 0x04, 0},
    {"low temperature", 85, 0, 0, 0},
    {"label jam", 86, 0, 0, 0},
    {"label cut mid-way", 96, 0, 0, 0},
    {"busy", 0, 0, 0, 16},
    {"feeding", 0, 0, 0, 17},
    {"firmware update", 0, 0, 0, 19},
    {"held by another connection", 0, 0, 0, 1},
};

}  // namespace

const Condition* FindCondition(std::string_view name) {
  for (const Condition& c : kConditions)
    if (c.name == name) return &c;
  return nullptr;
}

}  // namespace sim
