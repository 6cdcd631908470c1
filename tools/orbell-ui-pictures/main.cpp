// orbell-ui-pictures: a picture of each page of the driver's sheets and of its dialogs, for a person to
// look at. On the machine (created when missing) it installs the model's printer with the
// user-interface library built beside this program and, as an application and a person would, opens
// the document sheet, clicks each tab and writes the sheet's picture, then the About box, the printer
// sheet and the print-parameters dialog. A window the library does not show yet is reported, not
// fatal: the exit status is 1 only when the document sheet's pages could not be taken.
//   orbell-ui-pictures --model A|B --machine DIR --out DIR
#include <windows.h>
#include <winplat/control.h>
#include <winspool.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "modal_watch.h"
#include "ui_pictures.h"
#include "ui_printer.h"

namespace fs = std::filesystem;

namespace {

int usage() {
  std::cerr << "usage: orbell-ui-pictures --model A|B --machine DIR --out DIR\n";
  return 2;
}

struct Options {
  const ui_pictures::UiModel* model = nullptr;
  fs::path machine, out;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string key = argv[i], value = argv[i + 1];
    if (key == "--model") o.model = ui_pictures::FindModel(value);
    else if (key == "--machine") o.machine = value;
    else if (key == "--out") o.out = value;
    else return false;
  }
  return argc % 2 == 1 && o.model && !o.machine.empty() && !o.out.empty();
}

void use_machine(const fs::path& root) {
  std::error_code ec;
  if (!fs::exists(root / "machine.ini", ec)) winplat::CreateMachine(root);
  winplat::UseMachine(root);
}

int take_pictures(const Options& o) {
  std::error_code ec;
  fs::create_directories(o.out, ec);
  if (ec) return std::cerr << "orbell-ui-pictures: cannot create " << o.out.string() << '\n', 1;
  use_machine(o.machine);
  std::string error;
  if (!ui_pictures::InstallUiPrinter(*o.model, &error)) return std::cerr << "orbell-ui-pictures: " << error << '\n', 1;
  ui_pictures::PictureRun run;
  run.model = o.model;
  run.out = o.out;
  run.name = o.model->printer;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  if (!OpenPrinterW(run.name.data(), &run.printer, &full))
    return std::cerr << "orbell-ui-pictures: cannot open the printer: error " << GetLastError() << '\n', 1;
  run.library = ui_pictures::LoadInstalledLibrary(run.printer);
  bool pages = false;
  {
    ui_pictures::ModalWatch watch;
    pages = ui_pictures::ShootDocumentSheet(run);
    ui_pictures::ShootPrinterSheet(run);
    ui_pictures::ShootTemplateDialogs(run);
  }
  if (run.library) FreeLibrary(run.library);
  ClosePrinter(run.printer);
  for (const fs::path& png : run.written) std::cout << png.string() << '\n';
  for (const std::string& note : run.notShown) std::cerr << "not shown: " << note << '\n';
  return pages ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) return usage();
  try {
    return take_pictures(o);
  } catch (const std::exception& e) {
    std::cerr << "orbell-ui-pictures: " << e.what() << '\n';
    return 1;
  }
}
