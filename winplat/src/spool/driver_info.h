// DRIVER_INFO_1/2/3 of a driver, as GetPrinterDriver and EnumPrinterDrivers return them.
#pragma once
#include <windows.h>
#include <winspool.h>

#include "spool/driver_store.h"
#include "spool/packer.h"

namespace winplat::spool {

size_t driver_level_size(DWORD level);
void fill_driver(DWORD level, const DriverRecord& d, Packer& pk, BYTE* record);

}  // namespace winplat::spool
