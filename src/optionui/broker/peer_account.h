// Whose account a process of this machine runs under, for decisions the broker makes on behalf of
// the session managers.
#pragma once
#include <windows.h>

#include <string>

namespace broker {

// The SID text of the process's user ("S-1-5-18" for the system account); empty when unknown.
std::u16string ProcessAccount(DWORD processId);
std::u16string ProcessAccount(HANDLE process);
// The SID text of a named account of this machine; empty when there is none.
std::u16string NamedAccount(const std::u16string& name);
// The SID text of the user logged on at a terminal session; empty when nobody is.
std::u16string SessionAccount(DWORD session);
// Whether the process runs the same program file as this one.
bool RunsThisProgram(HANDLE process);

inline constexpr WCHAR kSystemAccount[] = u"S-1-5-18";

}  // namespace broker
