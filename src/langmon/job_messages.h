// The job's messages to its user: a text of the string table, formatted with a value where it has a %d,
// shown through the job's status monitor (or in the users' sessions without one) with the driver name
// as caption.
#pragma once
#include <windows.h>

#include <string>

#include "langmon/port_record.h"

inline constexpr int kMessageChars = 512;

// The text of `id`, at most 512 characters; empty when there is none.
std::u16string LoadMessage(UINT id);
// `text` used as a format with `value` (texts of our own string table only), at most 512 characters.
std::u16string FormatWithValue(const std::u16string& text, DWORD value);
// Shows `text` with `style`; with `honourSilence` nothing is shown when the job logs its messages only.
// The pressed button, or `defaultAnswer` when nothing was shown or answered.
DWORD ShowJobMessage(LM_PORT_RECORD* port, const std::u16string& text, DWORD style, DWORD defaultAnswer,
                     bool honourSilence);
