// The answers of the profile read functions, before they are put into the caller's buffer.
#pragma once
#include <optional>
#include <string>

#include "profile/profile_output.h"

namespace winplat::profile {

// GetPrivateProfileString's answer: NULL app → the section names, NULL key → the section's key names,
// else the value; the default (trailing blanks dropped) when the file, section or key is missing.
ProfileAnswer string_answer(const WCHAR* app, const WCHAR* key, const WCHAR* def, const WCHAR* file);
// GetPrivateProfileInt's number: leading decimal digits with a sign; the default when missing.
UINT int_answer(const WCHAR* app, const WCHAR* key, INT def, const WCHAR* file);

// A NULL file name means win.ini.
const WCHAR* profile_name(const WCHAR* file);

}  // namespace winplat::profile
