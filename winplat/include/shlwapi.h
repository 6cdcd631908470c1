// The light-weight shell's registry helpers: recursive deletes, one-call get/set, and user-specific
// ("US") keys that pair HKEY_CURRENT_USER with HKEY_LOCAL_MACHINE.
#pragma once
#include <windows.h>

typedef HANDLE HUSKEY;
typedef HUSKEY* PHUSKEY;

// Where SHRegWriteUSValueW writes: the plain flags only when the value does not exist yet there.
#define SHREGSET_HKCU 0x00000001
#define SHREGSET_FORCE_HKCU 0x00000002
#define SHREGSET_HKLM 0x00000004
#define SHREGSET_FORCE_HKLM 0x00000008
#define SHREGSET_DEFAULT (SHREGSET_FORCE_HKCU | SHREGSET_HKLM)

#define SHDeleteKey SHDeleteKeyW
#define SHDeleteEmptyKey SHDeleteEmptyKeyW
#define SHDeleteValue SHDeleteValueW
#define SHGetValue SHGetValueW
#define SHSetValue SHSetValueW
#define SHCopyKey SHCopyKeyW
#define SHRegCreateUSKey SHRegCreateUSKeyW
#define SHRegOpenUSKey SHRegOpenUSKeyW
#define SHRegWriteUSValue SHRegWriteUSValueW
#define SHRegQueryUSValue SHRegQueryUSValueW

// Deletes the sub-key with everything below it.
WINBASEAPI LSTATUS WINAPI SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey);
// Deletes the sub-key only when it holds no sub-keys and no values (else ERROR_KEY_HAS_CHILDREN).
WINBASEAPI LSTATUS WINAPI SHDeleteEmptyKeyW(HKEY hkey, LPCWSTR pszSubKey);
WINBASEAPI LSTATUS WINAPI SHDeleteValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue);
// Reads a value of a sub-key; REG_EXPAND_SZ comes back expanded as REG_SZ.
WINBASEAPI LSTATUS WINAPI SHGetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData,
                                      DWORD* pcbData);
// Writes a value of a sub-key, creating the sub-key when needed.
WINBASEAPI LSTATUS WINAPI SHSetValueW(HKEY hkey, LPCWSTR pszSubKey, LPCWSTR pszValue, DWORD dwType, LPCVOID pvData,
                                      DWORD cbData);
// Copies the values and sub-keys of hkeySrc\pszSrcSubKey into hkeyDest.
WINBASEAPI LSTATUS WINAPI SHCopyKeyW(HKEY hkeySrc, LPCWSTR pszSrcSubKey, HKEY hkeyDest, DWORD fReserved);

WINBASEAPI LSTATUS WINAPI SHRegCreateUSKeyW(LPCWSTR pwzPath, REGSAM samDesired, HUSKEY hRelativeUSKey,
                                            PHUSKEY phNewUSKey, DWORD dwFlags);
WINBASEAPI LSTATUS WINAPI SHRegOpenUSKeyW(LPCWSTR pwzPath, REGSAM samDesired, HUSKEY hRelativeUSKey, PHUSKEY phNewUSKey,
                                          BOOL fIgnoreHKCU);
WINBASEAPI LSTATUS WINAPI SHRegCloseUSKey(HUSKEY hUSKey);
WINBASEAPI LSTATUS WINAPI SHRegWriteUSValueW(HUSKEY hUSKey, LPCWSTR pwzValue, DWORD dwType, const void* pvData,
                                             DWORD cbData, DWORD dwFlags);
// HKCU first (unless fIgnoreHKCU), then HKLM, then the default data when one is given.
WINBASEAPI LSTATUS WINAPI SHRegQueryUSValueW(HUSKEY hUSKey, LPCWSTR pszValue, DWORD* pdwType, void* pvData,
                                             DWORD* pcbData, BOOL fIgnoreHKCU, void* pvDefaultData,
                                             DWORD dwDefaultDataSize);
