// Security attributes for the objects the driver libraries share across sessions (pipes, events).
#pragma once
#include <windows.h>

// Fills sa with a descriptor that gives SYSTEM and Administrators full access and authenticated users
// read, write and execute access; handles are not inherited. 1 on success; release with
// FreeSecurityAttributes.
int InitSecurityAttributes(SECURITY_ATTRIBUTES* sa);
void FreeSecurityAttributes(SECURITY_ATTRIBUTES* sa);
