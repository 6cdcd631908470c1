// The predefined keys and where they live: HKLM is the root "MACHINE", HKU the root "USER",
// HKCU = HKU\<SID of the process's account>, HKCR = HKLM\SOFTWARE\Classes and HKCC =
// HKLM\SYSTEM\CurrentControlSet\Hardware Profiles\Current.
#pragma once
#include <string>
#include <vector>

#include "registry/store.h"

namespace winplat::registry {

// A key as a handle sees it: where it is and what the handle may do with it.
struct OpenKey {
  KeyId id = 0;
  REGSAM granted = 0;
  std::vector<std::u16string> path;  // from the root: {"MACHINE", "SOFTWARE", ...}
};

bool is_predefined(HKEY key);
// The predefined key opened for this call; ERROR_INVALID_HANDLE for keys this machine does not have.
OpenKey open_predefined(Store& store, HKEY key);

// The first-open skeleton of a fresh machine (does nothing once made).
void ensure_skeleton(Store& store);
// HKU\<sid> with its usual sub-keys, as logging on makes it.
void ensure_user_hive(Store& store, const std::string& sid);

}  // namespace winplat::registry
