// Short-write switches: a writer asks TakeShortWrite("WritePrinter") before writing and writes at most
// the bytes it is told (0: succeeds writing nothing), so callers' continuation paths can be exercised.
// machine.ini [short_writes] name=max_bytes[,after[,times]] reaches child processes.
#include <winplat/control.h>

#include "base/short_writes.h"
#include "base/switch_table.h"

namespace winplat {
namespace {

std::atomic<bool> g_short_writes_live{true};  // [short_writes] not read yet

SwitchTable& short_writes() {
  static auto* table = new SwitchTable("short_writes", g_short_writes_live);
  return *table;
}

}  // namespace

void clear_short_writes() { short_writes().clear(); }

void short_writes_settings_changed() { short_writes().settings_changed(); }

void ShortWriteNext(std::string_view function, DWORD max_bytes, unsigned after_calls, unsigned times) {
  short_writes().arm(function, max_bytes, after_calls, times);
}

std::optional<DWORD> TakeShortWrite(std::string_view function) {
  if (!g_short_writes_live.load(std::memory_order_relaxed)) return std::nullopt;
  return short_writes().take(function);
}

}  // namespace winplat
