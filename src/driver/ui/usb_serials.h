// The serial numbers of this model's printers plugged in over USB, as the multi-string of the printer
// data "HardwareSerialID": each serial with its zero, then one more zero.
#pragma once
#include <windows.h>

#include <string_view>

#include "driver/common/model.h"

// The first hardware id of this model's USB printer function.
inline constexpr std::u16string_view kUsbPrinterHardwareId =
    kModelA ? u"USBPRINT\\HALVERNORBELL_PRO_VT91C6" : u"USBPRINT\\HALVERNORBELL_PRO_VT3D2A";

// Characters of the list the printer event collects, its terminators included.
inline constexpr DWORD kSerialListCapacity = 1652;

// ListUsbPrinterSerials results.
inline constexpr int kSerialsListed = 0;
inline constexpr int kSerialsDoNotFit = 1;
inline constexpr int kSerialsFailed = 2;

// Collects the list into buffer (capacity characters) or, with a NULL buffer, only counts it. size
// receives the characters of the whole list, the final zero included, only when the result is
// kSerialsListed. A device whose hardware ids cannot be read, a matching device without a parent or
// serial, or a listing that fails, ends it with kSerialsFailed.
int ListUsbPrinterSerials(LPWSTR buffer, DWORD capacity, DWORD* size);
