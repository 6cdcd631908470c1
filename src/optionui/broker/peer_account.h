// Whose account a process of this machine runs under, for decisions the broker makes on behalf of
// the session managers.
#pragma once
#include <windows.h>

#include <string>

namespace broker {

// The SID text of the process's user ("S-1-5-18" for the system account); empty when unknown.
std::u16string ProcessAccount(DWORD processId);

inline constexpr WCHAR kSystemAccount[] = u"S-1-5-18";

}  // namespace broker
