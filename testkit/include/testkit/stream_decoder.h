// The command-stream reader (tools/stream_decoder) under the testkit's names, for tests that compare
// what it reads with what they drew.
#pragma once
#include "stream_decoder/stream_decoder.h"

namespace testkit {

using decoder::CommandPacket;
using decoder::DecodedLabel;
using decoder::DecodedStream;
using decoder::DecodeJobHeader;
using decoder::DecodeStream;
using decoder::JobHeaderFields;
using decoder::JobHeaderSize;
using decoder::PrinterModel;
using decoder::RasterLine;
using decoder::ReadCommandPacket;

}  // namespace testkit
