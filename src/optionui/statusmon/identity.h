// Who answered: the computer's name and the user of the current terminal session.
#pragma once
#include <windows.h>

// The computer name into `computer` (256 characters); false when it cannot be read.
bool ComputerName(WCHAR (&computer)[256]);
// The session's user, else this program's own user; false when neither is known.
bool SessionUser(WCHAR (&user)[256]);
