// Arbitrary bytes into both printer models: a printed label, a soft-mode answer or a printer error, never
// a crash, and the bytes held stay within the receive buffer. With the first byte's top bit set, a printer
// error is followed by a soft reset and the rest of the stream.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "printer/sim_printer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the piece size; the rest is the stream.
  size_t piece = data[0] % 17 + 1;
  bool reset = (data[0] & 0x80) != 0;
  for (sim::Model model : {sim::Model::kA, sim::Model::kB}) {
    sim::SimPrinter printer(model, 4096);
    std::span<const uint8_t> rest(data + 1, size - 1);
    int idle = 0;
    while (!rest.empty() && idle < 2) {
      size_t n = printer.Receive(rest.first(std::min(piece, rest.size())));
      if (printer.freeSpace() > 4096) __builtin_trap();
      if (printer.StatusBlock().size() != printer.model().statusSize) __builtin_trap();
      // One device command answers at most the setting memory with its frame.
      if (printer.TakeAnswers().size() > 16 * (sim::SoftDevice::kMemorySize + 16)) __builtin_trap();
      if (reset && printer.error() == sim::kDataError) printer.SoftReset();
      idle = n ? 0 : idle + 1;
      rest = rest.subspan(n);
    }
  }
  return 0;
}
