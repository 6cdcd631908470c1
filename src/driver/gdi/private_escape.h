// The escapes a label application uses: the query, the copy count and the private escape that hands
// over the job data and overrides.
#pragma once
#include <windows.h>

#include "driver/gdi/pdev.h"

inline constexpr ULONG kPrivateEscape = 10001;
inline constexpr ULONG kEscJobDataSize = 4 + sizeof(ESCAPE_JOB_DATA);        // 1592
inline constexpr ULONG kEscOverridesSize = 4 + sizeof(ESCAPE_JOB_OVERRIDES);  // 32

// The escape on a valid record; inputs and outputs shorter than their records are refused with 0.
ULONG RecordEscape(PDEV* p, ULONG iEsc, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
// A label application that filled the DEVMODE and allows the escape.
bool EscapePermitted(const PRIVATE_DEVMODE* dm);
