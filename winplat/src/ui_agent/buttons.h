// Dialog result ids by their Windows names, for the rules file and the ui.log.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace winplat::ui_agent {

// "IDYES" for 6; empty for an id without a name.
std::string button_name(int id);
// A name (without case) or a decimal number; nullopt for anything else.
std::optional<int> parse_button(std::string_view text);
// "6 (IDYES)", or "6" for an id without a name.
std::string describe_button(int id);

}  // namespace winplat::ui_agent
