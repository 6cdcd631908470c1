// The OS code that the driver libraries compare against: a small integer for the Windows version.
#pragma once
#include <windows.h>

inline constexpr int kOsWindows9x = 2;
inline constexpr int kOsNt3 = 101;
inline constexpr int kOsNt4 = 102;
inline constexpr int kOs2000 = 103;
inline constexpr int kOsXpUntested = 104;  // XP when the version test does not recognise it
inline constexpr int kOsXp = 201;
inline constexpr int kOsServer2003 = 202;
inline constexpr int kOsVista = 203;
inline constexpr int kOsServer2008 = 204;
inline constexpr int kOs7 = 205;
inline constexpr int kOsServer2008R2 = 206;
inline constexpr int kOs8 = 207;
inline constexpr int kOsServer2012 = 208;
inline constexpr int kOs81 = 209;  // and every later workstation
inline constexpr int kOsServer2012R2 = 210;  // and every later server
inline constexpr int kOsUnknown = -1;

int GetOsVersionCode();
// The codes 201..210 from the version test alone; -1 before Windows XP.
int GetOsVersionCodeByTest();
// 1 when the system is at least major.minor with service pack 0 or later.
int IsVersionAtLeast(DWORD major, DWORD minor);
int IsAtLeastXp();
int IsAtLeastVista();
int IsAtLeast7();
int IsAtLeast8();
int IsAtLeast81();
// 1 when the system is not a workstation edition.
int IsServerEdition();
