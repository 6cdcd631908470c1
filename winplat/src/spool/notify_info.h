// PRINTER_NOTIFY_INFO blocks: the requested fields of the printers and jobs a change touched (or of
// every printer and job, for a refresh), in one allocation that FreePrinterNotifyInfo releases.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "spool/change_notify.h"

namespace winplat::spool {

// nullptr when the block cannot be allocated.
PPRINTER_NOTIFY_INFO build_notify_info(const ChangeNotification& n, const TakenChanges& taken);
// false for a block this process did not hand out (or has freed already).
bool free_notify_info(PPRINTER_NOTIFY_INFO info);

}  // namespace winplat::spool
