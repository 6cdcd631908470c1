// The simulated machine orbell-print prints on: its root, and a printer of this build's model whose
// graphics driver is the driver library built beside this program.
#pragma once
#include <filesystem>
#include <string>

namespace orbell_print {

struct ModelNames {
  const char16_t* printer;   // also the driver's name
  const char* driverFile;    // the graphics driver library
  const char16_t* monitor;   // the language monitor the driver names
  const char* monitorFile;   // its library
  const char16_t* statusMonitor;  // the status monitor's program
};
const ModelNames& ThisModel();

// Uses `root` (created when missing; empty: $ORBELL_MACHINE, else ./orbell-machine).
bool UseMachineRoot(const std::string& root, std::string* error);
// Installs the model's printer on the machine when it is not there, and refreshes its driver file
// from the build. Returns the printer name. With a port the driver names the model's language monitor
// and the printer, on that port, keeps its printed jobs (the tool reads the job back and deletes it);
// without one it prints to "FILE:".
bool EnsurePrinter(const std::u16string& port, std::u16string* printer, std::string* error);
// The folder of this program, where the build puts the driver and monitor libraries.
std::filesystem::path ProgramFolder();

}  // namespace orbell_print
