// User profiles: the environment a program of a user starts with.
#pragma once
#include "winnt.h"
#include "winplat/api/process.h"

// A UTF-16 block (CREATE_UNICODE_ENVIRONMENT) for the token's user: the machine's variables with the
// user's own (USERNAME, USERDOMAIN, USERPROFILE, APPDATA, LOCALAPPDATA, TEMP, TMP, HOMEDRIVE, HOMEPATH),
// and with bInherit the calling process's other variables. hToken NULL: the machine's variables only.
// Free with DestroyEnvironmentBlock.
WINBASEAPI BOOL WINAPI CreateEnvironmentBlock(LPVOID* lpEnvironment, HANDLE hToken, BOOL bInherit);
WINBASEAPI BOOL WINAPI DestroyEnvironmentBlock(LPVOID lpEnvironment);
