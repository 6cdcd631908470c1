// The printer's error codes (status byte 2) in the order in which one condition wins over another, each
// with its continue flag (the job may go on after it), and the warnings a job may choose to hide.
#pragma once
#include <windows.h>

#include <span>

namespace status {

struct PriorityRow {
  BYTE code;
  bool continues;
};

std::span<const PriorityRow> PriorityList();
// The code's place in the list from 0 (wins over every other); -1 when it is not listed.
int PriorityRank(BYTE code);
// True when `code` is listed above `other`, or `other` is not listed at all.
bool RanksAbove(BYTE code, BYTE other);

// Warnings hidden while their bit is set in the port's suppression mask.
struct SuppressionRow {
  BYTE code;
  DWORD mask;
};
std::span<const SuppressionRow> SuppressionTable();

// Codes the monitor reasons about by name.
inline constexpr BYTE kCodeCutter = 1;
inline constexpr BYTE kCodeNoTape = 6;
inline constexpr BYTE kCodeOverheat = 21;
inline constexpr BYTE kCodeStopped = 32;
inline constexpr BYTE kCodeCoverOpen = 33;
inline constexpr BYTE kCodeLowVoltage = 34;
inline constexpr BYTE kCodeSwitchedOff = 35;
inline constexpr BYTE kCodeTapeAtOutlet = 36;
inline constexpr BYTE kCodeMotor = 48;
inline constexpr BYTE kCodeTapeEnd = 66;
inline constexpr BYTE kCodeLabelNotFound = 67;
inline constexpr BYTE kCodeWinderCover = 84;     // 'T'
inline constexpr BYTE kCodeLowTemperature = 85;  // 'U'
inline constexpr BYTE kCodeLabelJam = 86;        // 'V'
inline constexpr BYTE kCodeRemainUnread = 89;    // 'Y'
inline constexpr BYTE kCodeOffline = 92;         // '\'
inline constexpr BYTE kCodeLabelCut = 96;        // '`'

inline constexpr DWORD kSuppressLowTemperature = 2;
inline constexpr DWORD kSuppressLabelJam = 4;
inline constexpr DWORD kSuppressLabelCut = 8;

}  // namespace status
