#include "modules_fixture.h"

#include <filesystem>
#include <fstream>

#include "testkit/strings.h"

namespace fs = std::filesystem;

std::string build_file(const std::string& name) { return std::string(MODTEST_BIN_DIR) + "/" + name; }

void ModulesTest::SetUp() {
  MachineTest::SetUp();
  winplat::ResetModuleSwitches();
}

void ModulesTest::TearDown() {
  winplat::ResetModuleSwitches();
  MachineTest::TearDown();
}

std::u16string ModulesTest::install(const std::string& library, const std::u16string& folder, const std::string& as) {
  fs::path dir = host(folder);
  fs::create_directories(dir);
  fs::copy_file(build_file(library), dir / (as.empty() ? library : as), fs::copy_options::overwrite_existing);
  return folder + u"\\" + testkit::u16(as.empty() ? library : as);
}

std::vector<std::string> ModulesTest::dllmain_log() const {
  std::vector<std::string> lines;
  std::ifstream in(root() / "log/dllmain.log");
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

void ModulesTest::clear_dllmain_log() const {
  std::error_code ec;
  fs::remove(root() / "log/dllmain.log", ec);
}

std::u16string ModulesTest::module_path(HMODULE h) {
  WCHAR buf[MAX_PATH];
  DWORD n = GetModuleFileNameW(h, buf, MAX_PATH);
  return std::u16string(buf, n);
}
