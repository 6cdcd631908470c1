// One block of the print-parameter file: its layout, checks, checksum and scrambling, and the record a
// block is read into.
#pragma once
#include <windows.h>

inline constexpr int kParamNameBytes = 40;
inline constexpr int kParamNameChars = 41;
inline constexpr int kParamTableItems = 42;
inline constexpr int kParamValueBytes = 9;
inline constexpr int kParamExtraMax = 10;
inline constexpr DWORD kParamDataMax = 4320;

// The result of every parameter-file routine: {0, 0} success, else a kind and a detail.
struct PARAM_ERROR {
  DWORD kind;
  DWORD detail;
};

struct PARAM_RECORD {
  WCHAR Name[kParamNameChars];
  DWORD Sequence;
  DWORD DirectoryKey;
  WORD Mode;  // 0 or 1
  BYTE Table1[kParamTableItems][kParamValueBytes];
  BYTE Table2[kParamTableItems][kParamValueBytes];
  BYTE ParameterId;
  BYTE ExtraCount;  // 1..10
  BYTE Extra[kParamExtraMax];
  WORD DataLength;  // 1..4320
  BYTE* Data;       // global memory, owned by the record
};

// The block's size for a record: 1015 + count + data length, and 1 more for an even count.
DWORD ParamBlockSize(const PARAM_RECORD& record);
// A new zero-filled global block built from the record (not scrambled); NULL for a record out of range
// (ERROR_INVALID_PARAMETER) or out of memory.
BYTE* BlockFromRecord(const PARAM_RECORD& record, DWORD* size);
// The sum of the little-endian 32-bit words of all bytes but the last 6 (a partial word zero-extended);
// 0 for a block of fewer than 7 bytes.
DWORD BlockChecksum(const BYTE* block, DWORD size);
// Stored blocks are combined byte by byte with the file's key; doing it twice gives the block back.
void ScrambleBlock(BYTE* block, DWORD size);
// Checks and parses a descrambled block into `record` (its data copied into new global memory). On
// failure the record holds no data and `error` says which check failed.
bool ParseParamBlock(const BYTE* block, DWORD size, PARAM_RECORD* record, PARAM_ERROR* error);
// Frees the record's data.
void ClearParamRecord(PARAM_RECORD* record);
