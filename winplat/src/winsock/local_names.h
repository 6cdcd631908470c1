// The names this machine answers to: its computer name (NetBIOS and DNS forms) and "localhost".
#pragma once
#include <string>
#include <string_view>

namespace winplat::ws {

std::string host_name();  // the DNS host name, in the ANSI code page
bool is_local_name(std::u16string_view name);

}  // namespace winplat::ws
