// The print server's own values, read and set through a server handle's printer data.
#pragma once
#include <windows.h>

#include <string_view>

#include "spool/printer_handles.h"

namespace winplat::spool {

DWORD get_server_data(std::u16string_view value, LPDWORD pType, LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
DWORD set_server_data(const PrinterHandle& h, std::u16string_view value, DWORD type, const BYTE* data, DWORD size);

// Copies a value out with the registry's size rule (ERROR_MORE_DATA when nSize is short).
DWORD copy_value_out(DWORD type, const void* bytes, size_t size, LPDWORD pType, LPBYTE pData, DWORD nSize,
                     LPDWORD pcbNeeded);

}  // namespace winplat::spool
