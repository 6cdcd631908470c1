// A beep has no speaker here: each one is a line of the machine's ui.log, so a test can tell it was made.
#include <winuser.h>

#include <string>

#include "base/api_edge.h"
#include "base/machine.h"
#include "ui_agent/ui_log.h"

WINBASEAPI BOOL WINAPI MessageBeep(UINT uType) {
  return winplat::edge::call("MessageBeep", FALSE, [&]() -> BOOL {
    winplat::ui_agent::append_ui_log(winplat::machine::identity().session,
                                     {{"kind", "beep"}, {"type", std::to_string(uType)}});
    return TRUE;
  });
}
