// Whole sections of machine.ini ([sessions], [servers]) in file order; the settings API reads single keys.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace winplat::wts {

std::vector<std::pair<std::string, std::string>> machine_section(std::string_view section);

}  // namespace winplat::wts
