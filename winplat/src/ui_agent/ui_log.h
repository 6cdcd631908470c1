// <root>/log/ui.log: one line per dialog or broadcast shown on the machine (format in
// <winplat/ui_agent_control.h>), appended by every process under a lock.
#pragma once
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

namespace winplat::ui_agent {

using LogFields = std::vector<std::pair<std::string, std::string>>;

// pid and session of this process, then fields, after the simulated UTC time.
void append_ui_log(DWORD session, const LogFields& fields);

std::string escape_field(std::string_view value);
std::string unescape_field(std::string_view value);

}  // namespace winplat::ui_agent
