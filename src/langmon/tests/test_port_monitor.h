// What the tests' port monitor keeps of each Xcv request, read through its export LmTestXcvRequests.
#pragma once
#include <windows.h>

struct LMTEST_XCV_REQUEST {
  WCHAR dataName[64];
  DWORD inputSize;
  BYTE input[256];
};

// Copies up to `capacity` requests, oldest first; returns how many there were.
typedef DWORD(WINAPI* PFN_LmTestXcvRequests)(LMTEST_XCV_REQUEST* out, DWORD capacity);

inline constexpr char16_t kTestPortMonitorFile[] = u"lmtest_portmon.dll";
inline constexpr char16_t kTestPortMonitorName[] = u"Test TCP/IP Port";
