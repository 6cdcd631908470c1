// Named fault switches: every exported function asks edge::fault(name) at entry and fails as told.
#include <winplat/control.h>

#include "base/api_edge.h"
#include "base/short_writes.h"
#include "base/switch_table.h"

namespace winplat {
namespace edge::detail {
std::atomic<bool> g_faults_live{true};  // [faults] not read yet
}  // namespace edge::detail

namespace {

SwitchTable& faults() {
  static auto* table = new SwitchTable("faults", edge::detail::g_faults_live);
  return *table;
}

}  // namespace

namespace edge::detail {
void machine_settings_changed() {
  faults().settings_changed();
  short_writes_settings_changed();
}
}  // namespace edge::detail

void FailNext(std::string_view function, DWORD error, unsigned after_calls, unsigned times) {
  faults().arm(function, error, after_calls, times);
}

void ClearFaults() {
  faults().clear();
  clear_short_writes();
}

std::optional<DWORD> TakeFault(std::string_view function) { return faults().take(function); }

}  // namespace winplat
