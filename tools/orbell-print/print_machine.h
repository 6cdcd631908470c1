// The simulated machine orbell-print prints on: its root, and a printer of this build's model whose
// graphics driver is the driver library built beside this program.
#pragma once
#include <filesystem>
#include <string>

namespace orbell_print {

struct ModelNames {
  const char16_t* printer;   // also the driver's name
  const char* driverFile;    // the graphics driver library
};
const ModelNames& ThisModel();

// Uses `root` (created when missing; empty: $ORBELL_MACHINE, else ./orbell-machine).
bool UseMachineRoot(const std::string& root, std::string* error);
// Installs the model's printer on the machine when it is not there, and refreshes its driver file
// from the build. Returns the printer name.
bool EnsurePrinter(std::u16string* printer, std::string* error);

}  // namespace orbell_print
