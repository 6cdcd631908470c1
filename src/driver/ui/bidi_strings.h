// The bounded string operations that fill the texts of the bidi entries.
#pragma once
#include <windows.h>

#include <cstddef>

// Copies `source` into `dest` of `size` characters, cut to size - 1 and always terminated.
// 0, or -1 for a null argument or no room at all.
int BidiCopyString(WCHAR* dest, size_t size, const WCHAR* source);
// Appends `tail` to a path of kBidiPathChars characters, cut to fit. 0, or -1 for a null argument.
int BidiAppendPath(WCHAR* path, const WCHAR* tail);
// Formats into `dest` of `size` characters, cut to fit. 0, or -1 for a null argument or no room.
int BidiFormatString(WCHAR* dest, size_t size, const WCHAR* format, ...);
