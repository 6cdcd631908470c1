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
// The status monitor the user's manager starts for a job.
inline constexpr const WCHAR* kLmStatusMonitorProgram = kModelA ? u"ORBM310S.exe" : u"ORBM220S.exe";
// The status monitor's tape question and printing dialog (model B has neither the low-tape line nor the
// speed-class form), and whether the print-mode, winder and reverse-order commands exist.
inline constexpr DWORD kLmuiTapeQuestion = kModelA ? 23 : 2;
inline constexpr DWORD kLmuiPrintingDialog = kModelA ? 24 : 5;
inline constexpr bool kLmuiModelACommands = kModelA;
