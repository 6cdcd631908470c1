// The fault script: one step a line, "<condition>" (at once), "<condition> after label <k>" or
// "<condition> at status read <i>"; conditions are named as in printer_conditions.cpp.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "printer/printer_conditions.h"

namespace sim {

enum class FaultTrigger { kNow, kAfterLabel, kAtStatusRead };

struct FaultStep {
  const Condition* condition = nullptr;
  FaultTrigger trigger = FaultTrigger::kNow;
  int at = 0;
  bool done = false;
};

// false with `error` naming the line it cannot read.
bool ParseFaultScript(std::string_view script, std::vector<FaultStep>* steps, std::string* error);

}  // namespace sim
