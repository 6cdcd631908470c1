// The model's printer on the machine, its user-interface library the one built beside this program.
#pragma once
#include <windows.h>

#include <filesystem>
#include <string>

#include "ui_models.h"

namespace ui_pictures {

// The folder of this program, where the build puts the user-interface libraries.
std::filesystem::path ProgramFolder();
// Copies the library into the machine's driver folder (over an older copy) and installs the printer
// with it on "FILE:"; false with the reason.
bool InstallUiPrinter(const UiModel& model, std::string* error);
// The printer's installed user-interface library loaded into this process, as the spooler loads it for
// a call; nullptr with the last error.
HMODULE LoadInstalledLibrary(HANDLE printer);

}  // namespace ui_pictures
