// Installing and removing the Option UI service program that lies in this library's folder: the
// service ZpsOuService, its firewall port and the per-user manager started at every log-on.
#pragma once
#include <windows.h>
#include <winsvc.h>

#include <string>

namespace ou::setup {

inline constexpr WCHAR kServiceName[] = u"ZpsOuService";
inline constexpr WCHAR kDisplayName[] = u"Orbell Series Driver Option UI Manager";
inline constexpr WCHAR kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\run";
inline constexpr WCHAR kRunValue[] = u"ZpsOuService";
inline constexpr WCHAR kPortName[] = u"ZpsOuService Port";
inline constexpr WCHAR kBrokerPipe[] = u"ZpsOuServiceORBELLSPipe";
inline constexpr DWORD kPort = 29107;

// The service program's path ("<library folder>ZPSOUSVR.EXE"); empty when the library's path is unknown.
std::u16string ProgramPath();
// "\"<program>\" -uimanage".
std::u16string ManagerCommandLine(const std::u16string& program);

bool Install(SC_HANDLE manager);
bool Remove(SC_HANDLE manager);

}  // namespace ou::setup
