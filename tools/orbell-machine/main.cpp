// orbell-machine: the simulated Windows machine from the command line.
//   orbell-machine create DIR     a fresh machine root
//   orbell-machine show [DIR]     its root, machine.ini settings and the top folders of drive C:
//   orbell-machine reboot [DIR]   a restart: the file operations put off until then are carried out
//   orbell-machine ui-shot OUT [DIR]  a PNG in OUT of every window the machine's programs show
#include <windows.h>
#include <winplat/control.h>
#include <winplat/files_control.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "machine_report.h"
#include "ui_shot.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: orbell-machine create DIR | show [DIR] | reboot [DIR] | ui-shot OUT [DIR]\n";
  return 2;
}

int create(const fs::path& root) {
  winplat::CreateMachine(root);
  std::cout << "created machine at " << fs::absolute(root).string() << '\n';
  return 0;
}

int show() {
  fs::path root = winplat::MachineRoot();
  std::cout << "root: " << root.string() << "\nsettings:\n";
  orbell_machine::print_settings(std::cout, root);
  std::cout << "drive C:\n";
  orbell_machine::print_top_folders(std::cout);
  return 0;
}

int reboot() {
  auto pending = winplat::PendingRenames();
  for (const auto& [source, target] : pending)
    std::cout << (target.empty() ? "delete " + orbell_machine::utf8(source) : "move " + orbell_machine::utf8(source) + " -> " + orbell_machine::utf8(target))
              << '\n';
  size_t done = winplat::SimulateReboot();
  std::cout << "restarted: " << done << " of " << pending.size() << " pending operations carried out\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) return usage();
  std::string command = argv[1];
  try {
    if (command == "create") return argc == 3 ? create(argv[2]) : usage();
    if (command == "ui-shot") {
      if (argc < 3) return usage();
      if (argc == 4) winplat::UseMachine(argv[3]);
      return orbell_machine::write_ui_shots(argv[2], std::cout) == 0 ? 0 : 1;
    }
    if (argc == 4) return usage();
    if (argc == 3) winplat::UseMachine(argv[2]);
    if (command == "show") return show();
    if (command == "reboot") return reboot();
  } catch (const std::exception& e) {
    std::cerr << "orbell-machine: " << e.what() << '\n';
    return 1;
  }
  return usage();
}
