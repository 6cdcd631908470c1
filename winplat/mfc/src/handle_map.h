// Which framework object each window of the process belongs to.
#pragma once
#include <windows.h>

class CWnd;

namespace winplat_mfc {

void MapWindow(HWND hwnd, CWnd* object);
void UnmapWindow(HWND hwnd);
CWnd* LookUpWindow(HWND hwnd);

// The object whose window this thread is creating, until its first message arrives.
CWnd*& CreatingWindow();

}  // namespace winplat_mfc
