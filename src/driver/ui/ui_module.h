// The user-interface library's module state: its handle, through which every resource of the library
// is loaded and which is the instance of every property page, and the lock created at load.
#pragma once
#include <windows.h>

void SetUiModuleHandle(HMODULE module);
HMODULE GetUiModuleHandle();
// Created at process attach and deleted at detach. No entry point of the library enters it.
void InitDriverLock();
void DeleteDriverLock();
