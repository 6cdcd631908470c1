// Streams built by hand for the printer's tests: packets with their checksums, a job header, the setting
// packets of each model and labels of raster lines.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "printer/printer_model.h"

namespace sim_test {

using Bytes = std::vector<uint8_t>;

// ESC { n cmd params sum }.
Bytes Packet(uint8_t command, std::initializer_list<uint8_t> params);
// The job header of a model with no path blocks (the LM drops it; a straight-through port passes it).
Bytes JobHeader(sim::Model model);
// The setting packets: cut after each label with half cut, density +2, medium speed (model A) / low (B).
Bytes Settings(sim::Model model);
// A label of `lines` raster lines of `dots` dots; line i has dot (i % dots) set.
Bytes Label(int lines, int dots);
// Dot k of line i of Label(lines, dots).
inline bool LabelDot(int i, int k, int dots) { return k == i % dots; }
Bytes JobEnd();
// Header, settings, two labels (3 x 64 and 2 x 48 dots), job end.
Bytes TwoLabelJob(sim::Model model);

void Append(Bytes& to, const Bytes& more);

}  // namespace sim_test
