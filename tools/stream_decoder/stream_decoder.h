// An independent reader of the label printers' command stream, written from the protocol tables: the
// job header, the escape blocks behind it, the setting packets, each label (length, leading blank
// lines, raster lines), page ends and the job end. The decode tool reports what it reads; tests compare
// it with what they drew.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace decoder {

enum class PrinterModel { kA, kB };

struct JobHeaderFields {
  std::vector<uint8_t> bytes;  // the whole header packet
  bool checksumOk = false;
  int tapeWidthMm = 0, dpi = 0, copies = 0, tapeConfirm = 0;
  uint32_t perUser = 0;
  int preview = 0, orientation = 0, lengthMm = 0, paper = 0, autoCut = 0;
  uint32_t escapeFlags = 0;
  int blockBytes = 0, usageLog = 0;
  std::u16string appName, appSubName;  // up to the first zero
  std::vector<uint8_t> appBlock;
  int settingsConfirm = 0, speed = 0, flagByte = 0, cut = 0, halfCut = 0, density = 0, mirror = 0;
  int catchPrint = 0, winder = 0;  // model A only
};

struct CommandPacket {
  uint8_t command = 0;
  std::vector<uint8_t> params;
  bool checksumOk = false;
};

struct RasterLine {
  int vDensity = 0, hDensity = 0;
  int dots = 0;  // as the header says: rounded up to a multiple of 8
  std::vector<uint8_t> bits;
  bool Dot(int k) const { return (bits[k / 8] >> (7 - k % 8)) & 1; }
};

struct DecodedLabel {
  uint32_t length = 0;  // from the label-length packet
  uint32_t lead = 0;    // from the leading-blank packet
  std::vector<RasterLine> lines;
  bool pageEnd = false;
};

struct DecodedStream {
  bool ok = false;
  std::string error;  // where decoding stopped
  JobHeaderFields header;
  std::vector<std::vector<uint8_t>> blocks;  // the escape blocks in stream order
  std::vector<CommandPacket> settings;       // up to and including "G"
  std::vector<DecodedLabel> labels;
  bool jobEnd = false;
};

// Size of the job header packet of a model.
size_t JobHeaderSize(PrinterModel model);
// Reads one command packet at `at`; false when the bytes there are no complete ESC '{' frame.
bool ReadCommandPacket(std::span<const uint8_t> data, size_t at, CommandPacket* out, size_t* size);
// Decodes a whole job as the driver writes it.
DecodedStream DecodeStream(std::span<const uint8_t> data, PrinterModel model);
// Decodes the header fields from a header packet.
JobHeaderFields DecodeJobHeader(std::span<const uint8_t> header, PrinterModel model);

}  // namespace decoder
