// Texts of the monitor's string table.
#pragma once
#include <windows.h>

// The text of `id` into buffer (terminated; empty when the table has none); its length.
int LoadMessageText(DWORD id, LPWSTR buffer, int chars);
