// The label winder of model A winds labels up as they come out, so a job's pages must reach it in
// reverse order when the printer asks for that.
#pragma once
#include <windows.h>

#include "driver/common/private_devmode.h"

// True when the printer behind `printer` (named `printerName` in full) asks for the reverse page order
// and the merged DEVMODE wants it: the port is the printer's own (USB, or the maker's TCP/IP port while
// the printer is online), the utility API answers the status block and its byte 32 is 1, and
// reverseForWinder is 1. Any failure on the way answers false. Always false for a model without winder.
bool WantsReverseForWinder(HANDLE printer, LPCWSTR printerName, const PRIVATE_DEVMODE& merged);
