// The tape codes the language monitor passes and the strings the tape check shows for them.
#pragma once
#include <windows.h>

#include <afx_string.h>

struct MediaRow {
  DWORD code;
  UINT string_id;
};

inline constexpr int kMediaRows = 22;
extern const MediaRow kMediaTable[kMediaRows + 1];  // ended by a zero row

// The string of a tape code; 0 when the code has no row.
UINT MediaString(DWORD code);
// The line shown for a width: the number with "mm" when it is a number, else the tape's own name
// or, for a code without a row, the code with "mm".
CString WidthText(DWORD code, bool is_number);
