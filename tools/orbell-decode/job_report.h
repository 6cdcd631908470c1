// A readable account of a decoded job: header fields, setting packets, labels.
#pragma once
#include <ostream>

#include "testkit/stream_decoder.h"

namespace orbell_decode {

void PrintJob(std::ostream& out, const testkit::DecodedStream& job, testkit::PrinterModel model);

}  // namespace orbell_decode
