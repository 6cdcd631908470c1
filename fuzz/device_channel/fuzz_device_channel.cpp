// Arbitrary bytes on a printer's device channel: every frame gets one well-formed reply, a malformed
// header ends the reading, and nothing crashes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "printer/device_frame.h"
#include "printer/printer_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = data[0] % 23 + 1;  // the first byte chooses the piece size; the rest is the channel
  for (sim::Model model : {sim::Model::kA, sim::Model::kB}) {
    sim::ServiceOptions options;
    options.model = model;
    options.buffer = 4096;
    options.resetPolls = 2;
    sim::PrinterService service(options);
    int id = service.Connect();
    sim::FrameReader reader;
    std::span<const uint8_t> rest(data + 1, size - 1);
    bool bad = false;
    while (!rest.empty() && !bad) {
      size_t n = std::min(piece, rest.size());
      reader.Push(rest.first(n));
      rest = rest.subspan(n);
      sim::Frame request;
      sim::FrameReader::Result r;
      while ((r = reader.Next(&request)) == sim::FrameReader::Result::kFrame) {
        std::vector<uint8_t> reply = service.Handle(id, request);
        sim::FrameReader check;
        sim::Frame answer;
        check.Push(reply);
        if (check.Next(&answer) != sim::FrameReader::Result::kFrame) __builtin_trap();
        if (answer.kind != sim::frame::kError && answer.kind != sim::frame::ReplyOf(request.kind)) __builtin_trap();
      }
      bad = r == sim::FrameReader::Result::kBad;
      service.Tick();
    }
    service.Disconnect(id);
  }
  return 0;
}
