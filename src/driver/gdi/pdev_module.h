// The driver library's module state: its handle, through which the string resources are loaded, and
// the lock created at load.
#pragma once
#include <windows.h>

void SetDriverModuleHandle(HMODULE module);
HMODULE GetDriverModuleHandle();
// Created at process attach and deleted at detach. No path of the graphics driver enters it.
void InitDriverLock();
void DeleteDriverLock();
