// The driver common library's version and the record sizes it was built with.
#pragma once
#include <windows.h>

inline constexpr WCHAR kLibraryVersionText[] = u"Ver8.10.00";
inline constexpr int kLibraryInfoSize = 256;

inline constexpr int kLibraryInfoBufferSize = 0;  // answers the size of the information buffer
inline constexpr int kLibraryInfoVersion = 1;     // the version text in code page 1252
inline constexpr int kLibraryInfoRecordSizes = 2; // 64-bit record sizes at fixed offsets

LPCWSTR GetLibraryVersionText();
// kind 0: 256. kind 1: writes the version text into buffer (zero-filled, last byte 0). kind 2: fills
// buffer with the record sizes. Other kinds: 0. Kinds 1 and 2 need size >= 256 and return 1.
int QueryLibraryInfo(int kind, BYTE* buffer, int size);
