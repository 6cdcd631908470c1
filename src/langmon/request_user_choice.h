// A user's "do not ask again" choices, kept per user as printer data of the port's printer.
#pragma once
#include <windows.h>

#include "langmon/port_record.h"

// Updates the stored choices of `computer`\`user`: each choice the request marks with a non-zero word
// becomes its stored value (or the request's word when none is stored) plus one, 1 where that is -1.
// True when the 12 bytes were stored.
bool SaveUserDialogSettings(LM_PORT_RECORD* port, LPCWSTR computer, LPCWSTR user, const INT32 request[3]);
// The stored value's 12 bytes from three choices (exposed for its table test).
void NextUserChoices(const INT32 request[3], const INT32 stored[3], INT32 out[3]);
