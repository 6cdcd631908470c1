// The steps of DrvEnablePDEV that fill a record whose DEVMODE copy is in place.
#pragma once
#include "driver/gdi/pdev.h"

// The settings fields the DEVMODE decides, and the fixed profile words.
void DeriveSettings(PDEV* p);
// Names, page geometry, banding profile, fonts, handles, palette and the second copies. False when
// the palette cannot be created.
bool InitDeviceState(PDEV* p, LPCWSTR printerName, LPCWSTR logicalAddress, HANDLE printer);
