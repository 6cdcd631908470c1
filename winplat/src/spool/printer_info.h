// PRINTER_INFO_1 to _9 of a printer, as GetPrinter returns them (EnumPrinters: 1, 2, 4 and 5).
#pragma once
#include <windows.h>
#include <winspool.h>

#include "spool/packer.h"
#include "spool/printer_store.h"

namespace winplat::spool {

struct PrinterView {
  PrinterRecord rec;
  DWORD jobs = 0;
  bool with_server = false;  // named through "\\<computer>\": names carry the server part
};
PrinterView view_printer(PrinterRecord rec, bool with_server = false);

// Size of the level's fixed record; 0 for a level this spooler does not give.
size_t printer_level_size(DWORD level);
void fill_printer(DWORD level, const PrinterView& p, Packer& pk, BYTE* record);

}  // namespace winplat::spool
