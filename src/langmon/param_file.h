// The print-parameter file "VXPrm01.dat" in the system folder: a 144-byte directory of at most 16
// entries {key, block size}, then the blocks in entry order, each stored scrambled. An entry with key 0
// keeps its bytes but is not read. Every routine reports its result as a PARAM_ERROR.
#pragma once
#include <windows.h>

#include "langmon/param_block.h"

inline constexpr int kParamFileEntries = 16;

// "VXPrm01.dat".
void ParamFileName(LPWSTR buffer, int chars);
// The system folder, a backslash and the file name; FALSE when it does not fit.
BOOL ParamFilePath(LPWSTR buffer, int chars);

// One record per entry with a non-zero key, in entry order, in global memory (FreeParamRecords).
BOOL ReadParamFile(LPCWSTR path, PARAM_RECORD** records, DWORD* count, PARAM_ERROR* error);
void FreeParamRecords(PARAM_RECORD* records, DWORD count);
// Appends a stored (scrambled) block and its entry {record's directory key, size}; creates the file
// with an empty directory when it does not exist.
BOOL WriteParamFile(const BYTE* block, DWORD size, const PARAM_RECORD& record, LPCWSTR path, PARAM_ERROR* error);
// Puts the update file's block into the parameter file: it replaces the block of the first record with
// the same parameter id when the update's sequence value is higher ({10, 345} when it is not), and is
// appended when no record has that id. The flag sets the update's mode to 1 first.
BOOL UpdateParamFile(LPCWSTR updatePath, LPCWSTR paramPath, BOOL flag, PARAM_ERROR* error);
// Writes the file again with entry `entry` holding this stored block, into a new file that then takes
// the old one's place in one step; on failure the old file stays as it was.
BOOL ReplaceParamBlock(const BYTE* block, DWORD size, const PARAM_RECORD& record, DWORD entry, LPCWSTR path,
                       PARAM_ERROR* error);
