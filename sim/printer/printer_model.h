// The two printer models as data: status block and job header sizes, head resolution, and the tapes each
// takes with their unprintable edges.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace sim {

enum class Model { kA, kB };

struct TapeRow {
  uint8_t widthCode;  // status byte 3
  int widthMm;
  int width;  // 0.1 mm
  int edge1, edge3;  // unprintable margins on the two edges, 0.1 mm
};

struct PrinterModel {
  Model model;
  size_t statusSize;
  size_t headerSize;  // the job header packet, when a job arrives with it
  int dpi;
  std::span<const TapeRow> tapes;
};

const PrinterModel& ModelData(Model model);
// The row of a width code; nullptr for none (no tape, unknown cartridge).
const TapeRow* FindTape(const PrinterModel& model, uint8_t widthCode);
// The row of a width in mm.
const TapeRow* FindTapeMm(const PrinterModel& model, int widthMm);
// Dots a raster line may carry on a tape: 0 when no tape is loaded.
int PrintableDots(const PrinterModel& model, uint8_t widthCode, int dpi);

}  // namespace sim
