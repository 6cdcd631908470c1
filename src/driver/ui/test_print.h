// The advanced page's test print: up to three labels whose half-cut depths neighbour the slider's,
// printed as raw documents, each a fixed job header and a stored print stream.
#pragma once
#include <windows.h>

#include "driver/ui/ui_context.h"

#if defined(ORBELL_MODEL_A)

inline constexpr DWORD kTestPrintHeaderSize = 2190;
inline constexpr int kNoPatternRow = -1;

// The pattern row of the tape the printer reports (its 78-byte status block), or none when the
// question failed or the block names no tape.
int TestPatternRow(bool answered, const BYTE* block);
// The pattern ids of the depths next to `depth` (1 to 7; any other depth counts as 1) from the row,
// in order; how many.
int SelectTestPatterns(int depth, int row, WORD ids[3]);
// The job header every test label starts with; only the tape width and paper code follow the DEVMODE.
void BuildTestPrintHeader(short paperSize, BYTE header[kTestPrintHeaderSize]);
void RunTestPrint(HWND page, UI_CONTEXT* context, int depth);

#endif
