// Renaming a printer: its key with everything under it moves to the new name, its jobs follow, and the
// old name is kept as a pointer to the new one, so handles of any process opened by the old name go on
// reaching the printer.
#pragma once
#include <windows.h>

#include <string>
#include <string_view>

#include "spool/printer_store.h"

namespace winplat::spool {

struct PrinterHandle;

// rec carries the new name and the new settings.
LSTATUS rename_printer(std::u16string_view old_name, const PrinterRecord& rec);
// A printer added under a name that was renamed away is a new printer, not the renamed one.
void forget_rename(std::u16string_view name);
// A handle whose printer was renamed (here or by another process) takes the printer's current name;
// looked at again only when the machine's rename count moved.
void follow_rename(PrinterHandle& h);

}  // namespace winplat::spool
