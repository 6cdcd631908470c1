#include "printer/printer_model.h"

namespace sim {
namespace {

constexpr TapeRow kTapesA[] = {
    {11, 4, 40, 5, 4},    {1, 6, 60, 5, 4},     {2, 9, 90, 6, 7},     {3, 12, 120, 9, 9},
    {4, 18, 180, 13, 14}, {5, 24, 240, 19, 19}, {6, 36, 360, 27, 27}, {7, 50, 500, 10, 10},
    // Cable and index tapes.
    {17, 24, 240, 18, 24}, {18, 36, 360, 240, 26},
};
constexpr TapeRow kTapesB[] = {
    {11, 4, 40, 5, 4},    {1, 6, 60, 5, 4},     {2, 9, 90, 7, 7},
    {3, 12, 120, 9, 9},   {4, 18, 180, 14, 14}, {5, 24, 240, 29, 30},
};

constexpr PrinterModel kModelA{Model::kA, 78, 2190, 300, kTapesA};
constexpr PrinterModel kModelB{Model::kB, 24, 2187, 360, kTapesB};

}  // namespace

const PrinterModel& ModelData(Model model) { return model == Model::kA ? kModelA : kModelB; }

const TapeRow* FindTape(const PrinterModel& model, uint8_t widthCode) {
  for (const TapeRow& row : model.tapes)
    if (row.widthCode == widthCode) return &row;
  return nullptr;
}

const TapeRow* FindTapeMm(const PrinterModel& model, int widthMm) {
  for (const TapeRow& row : model.tapes)
    if (row.widthMm == widthMm) return &row;
  return nullptr;
}

int PrintableDots(const PrinterModel& model, uint8_t widthCode, int dpi) {
  const TapeRow* row = FindTape(model, widthCode);
  if (!row || dpi <= 0) return 0;
  return (row->width - row->edge1 - row->edge3) * dpi / 254;
}

}  // namespace sim
