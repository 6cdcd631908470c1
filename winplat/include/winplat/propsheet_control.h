// Property sheets as tests see them. Not part of the Windows API.
//
// Strict mode: once a sheet's owner says the context its pages work on is released, a later call of
// one of those pages' procedures is a fault of the owner; each is kept for the test to report.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace winplat {

// Turns strict mode on or off (off by default) and forgets the late calls kept so far.
WINPLAT_EXPORT void SetSheetStrict(bool on);
// The owner's word: the context of every page made so far in this process is released.
WINPLAT_EXPORT void SheetContextReleased();
// The page-procedure calls made after the owner's word, as "<page title>: message 0x<hex>", oldest first.
WINPLAT_EXPORT std::vector<std::string> LateSheetCalls();

}  // namespace winplat
