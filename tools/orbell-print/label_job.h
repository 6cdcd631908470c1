// One label printed as an application prints it: a device context on the printer, the picture or the
// text laid out to fit the tape, one page, and the spooled job's bytes.
#pragma once
#include <cstdint>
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

std::optional<PrintedJob> PrintLabel(const std::u16string& printer, const PrintOptions& o,
                                     const SourcePicture* picture, std::string* error);

}  // namespace orbell_print
