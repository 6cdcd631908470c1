// The DDI entry points GDI reaches through the driver's function table (not exported by name).
#pragma once
#include <windows.h>
#include <winddi.h>

ULONG DrvEscape(SURFOBJ* pso, ULONG iEsc, ULONG cjIn, PVOID pvIn, ULONG cjOut, PVOID pvOut);
