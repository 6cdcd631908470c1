// What the two printer models give the language monitor to size its records with.
#pragma once
#include <windows.h>

#include "driver/common/model.h"

// The job header packet that opens every job.
inline constexpr DWORD kLmJobHeaderSize = kModelA ? 2190 : 2187;
// The printer's status block (model A 78 bytes, model B 24).
inline constexpr DWORD kLmStatusBlockSize = kTapeStatusBlockSize;
// Model B's monitor sends no status-size request to a network port.
inline constexpr bool kLmSendsStatusSize = kModelA;
