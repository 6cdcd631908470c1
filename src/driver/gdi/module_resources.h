// Resources of a data module the driver mapped with EngLoadModule. The driver maps none of its own, so
// its callers pass no module and get the empty answers.
#pragma once
#include <windows.h>

// String `id` (the (id mod 16)-th counted string of string block id / 16 + 1), copied up to chars - 1
// characters and terminated. Returns its length; 0 with an empty string when there is none.
int LoadModuleString(HANDLE module, UINT id, WCHAR* out, int chars);
// The bitmap resource `id`; nullptr when there is none.
PVOID FindModuleBitmap(HANDLE module, UINT id);
// Resource `id` of `type` and its size; nullptr and 0 when there is none.
PVOID FindModuleResource(HANDLE module, UINT id, UINT type, ULONG* size);
