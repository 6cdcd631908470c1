// One label printed as an application prints it: a device context on the printer, the picture or the
// text laid out to fit the tape, one page, and the spooled job's bytes.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "print_options.h"
#include "source_picture.h"

namespace orbell_print {

struct PrintedJob {
  unsigned long jobId = 0;
  int lengthMm = 0;  // the label length the job was printed with
  std::string note;  // from the layout: a picture scaled down to fit
  std::vector<uint8_t> bytes;
};

// Waits for a job sent to a port until it is printed; false with the reason when it was not.
using JobWait = std::function<bool(unsigned long jobId, std::string* error)>;

// With a port the job is awaited by `wait` (by default until the spooler has sent it).
std::optional<PrintedJob> PrintLabel(const std::u16string& printer, const PrintOptions& o,
                                     const SourcePicture* picture, std::string* error, const JobWait& wait = {});

}  // namespace orbell_print
