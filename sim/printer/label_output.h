// What the printer printed, written to a folder: one PNG per label ("label-001.png", the tape as it
// leaves the printer, dot 0 at the bottom) and "labels.json" with each label's record.
#pragma once
#include <string>
#include <vector>

#include "printer/sim_printer.h"

namespace sim {

// The JSON log of the labels; `pngNames` holds the picture of each label ("" for a label without lines).
std::string LabelLog(const std::vector<PrintedLabel>& labels, const std::vector<std::string>& pngNames);
// false with `error` set when the folder or a file cannot be written. The pictures of the first
// `alreadyWritten` labels are taken as there from an earlier call; the log is written whole.
bool WriteLabels(const std::vector<PrintedLabel>& labels, const std::string& folder, std::string* error,
                 size_t alreadyWritten = 0);

}  // namespace sim
