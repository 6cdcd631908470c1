#include "wts/machine_sections.h"

#include <fstream>
#include <sstream>

#include "base/ini_text.h"
#include "base/machine.h"

namespace winplat::wts {

std::vector<std::pair<std::string, std::string>> machine_section(std::string_view section) {
  std::ifstream in(machine::root() / "machine.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return IniText::parse(text.str()).section(section);
}

}  // namespace winplat::wts
