// The job's settings as the driver's own DEVMODE: the printer's defaults with the tape, length,
// orientation, mirror printing and copies asked for.
#pragma once
#include <windows.h>
#include <wingdi.h>

#include <optional>
#include <string>
#include <vector>

#include "print_options.h"
#include "tape_choice.h"

namespace orbell_print {

struct JobSettings {
  std::vector<uint8_t> devmode;  // dmSize + dmDriverExtra bytes
  TapeChoice tape;
  const DEVMODEW* get() const { return reinterpret_cast<const DEVMODEW*>(devmode.data()); }
};

std::optional<JobSettings> BuildJobSettings(const std::u16string& printer, const PrintOptions& o, std::string* error);

}  // namespace orbell_print
