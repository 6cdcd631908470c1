// A readable account of a decoded job: header fields, setting packets, labels.
#pragma once
#include <ostream>

#include "stream_decoder/stream_decoder.h"

namespace orbell_decode {

void PrintJob(std::ostream& out, const decoder::DecodedStream& job, decoder::PrinterModel model);

}  // namespace orbell_decode
