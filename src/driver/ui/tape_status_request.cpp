/*
 * Reads the status block with one call into the utility library, found by export name, and turns
 * its nonzero answer into true.
 */
#include "driver/ui/tape_status_request.h"

#include "driver/ui/dialog_items.h"
#include "driver/ui/utility_loading.h"

namespace {

using GetTapeWidth3Fn = int(WINAPI*)(LPCWSTR, BYTE*, DWORD, DWORD);
using GetTapeWidth2Fn = int(WINAPI*)(LPCWSTR, BYTE*, DWORD);

// The wait cursor for the length of one call to the printer, when asked for.
class WaitCursor {
 public:
  explicit WaitCursor(bool show) : shown_(show) {
    if (shown_) SetStandardCursor(IDC_WAIT);
  }
  ~WaitCursor() {
    if (shown_) SetStandardCursor(IDC_ARROW);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool shown_;
};

}  // namespace

bool AskTapeStatusBlock(LPCWSTR printerName, BYTE* block, DWORD mode, bool waitCursor) {
  ScopedUtilityLibrary utility;
  // This is not a template, so both branches must compile in either model; only the chosen one
  // runs.
  if constexpr (kModelA) {
    auto ask = utility.Find<GetTapeWidth3Fn>("GetTapeWidth3W");
    if (!ask) return false;
    // Created after the export is found, so a missing one never changes the cursor. The arrow
    // comes back when the call has returned.
    WaitCursor wait(waitCursor);
    return ask(printerName, block, kTapeStatusBlockSize, mode) != 0;
  } else {
    (void)mode;
    auto ask = utility.Find<GetTapeWidth2Fn>("GetTapeWidth2W");
    if (!ask) return false;
    WaitCursor wait(waitCursor);
    return ask(printerName, block, kTapeStatusBlockSize) != 0;
  }
}
