// The printer's reading of its command stream, one byte at a time so that it can be fed in any pieces:
// ESC { n cmd params sum } packets (count, checksum and closing brace checked, known commands with their
// parameter count), the job header with the path blocks it announces, ESC . raster lines (against the
// printable width of the loaded tape), page ends (FF), cut marks (VT) and padding zeros. The bytes held
// are bounded by the largest unit: the job header or one raster block of the loaded tape.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "printer/printer_model.h"

namespace sim {

enum class StreamError { kNone, kBadByte, kBadCount, kBadChecksum, kNoBrace, kBadRaster, kLineTooWide };

class StreamEvents {
 public:
  virtual ~StreamEvents() = default;
  virtual void JobHeader(std::span<const uint8_t> header) = 0;
  virtual void Packet(uint8_t command, std::span<const uint8_t> params) = 0;
  virtual void RasterLine(int dots, std::span<const uint8_t> bits) = 0;
  virtual void PageEnd() = 0;
  virtual void CutMark() = 0;
  // Dots a raster line may carry now.
  virtual int PrintableDots() const = 0;
};

class StreamParser {
 public:
  // A raster block longer than `maxBlock` (the receive buffer) is malformed: the printer could never hold it.
  StreamParser(const PrinterModel& model, StreamEvents& events, size_t maxBlock)
      : model_(model), events_(events), maxBlock_(maxBlock) {}
  // false once the stream is malformed; the parser then takes nothing until Reset.
  bool Push(uint8_t byte);
  StreamError error() const { return error_; }
  size_t held() const { return held_.size(); }
  void Reset();

 private:
  bool Fail(StreamError e);
  bool Idle(uint8_t byte);
  bool CommandPacket();
  bool Raster();
  bool Header();

  const PrinterModel& model_;
  StreamEvents& events_;
  size_t maxBlock_;
  std::vector<uint8_t> held_;
  size_t want_ = 0;       // bytes the unit in held_ needs; 0 while not yet known
  size_t skip_ = 0;       // path-block bytes after a job header
  StreamError error_ = StreamError::kNone;
};

// Parameter count of a command the printer knows; -1 for commands whose count it does not check.
int KnownParameterCount(uint8_t command);

}  // namespace sim
