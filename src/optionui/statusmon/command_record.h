// A command as it arrives from the runtime: read into a whole zero-filled record, never past its
// payload, and its texts checked to end inside their fields.
#pragma once
#include <windows.h>

#include "common/lm_records.h"

// The delivery's command, zero-extended; false when there is no delivery record to read.
bool ReadCommand(WPARAM wParam, LPARAM lParam, LMUI_COMMAND& command, LPVOID* message);

// Whether the title or text field holds a NUL before its end.
bool TitleEnds(const LMUI_COMMAND& command);
bool TextEnds(const LMUI_COMMAND& command);
