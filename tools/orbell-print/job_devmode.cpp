#include "job_devmode.h"

#include <winspool.h>

#include <memory>

#include "driver/common/devmode.h"
#include "driver/common/model_tables.h"

namespace orbell_print {
namespace {

struct PrinterHandle {
  HANDLE h = nullptr;
  ~PrinterHandle() {
    if (h) ClosePrinter(h);
  }
};

std::optional<TapeChoice> ChosenTape(const PRIVATE_DEVMODE& dm, const PrintOptions& o, std::string* error) {
  std::optional<TapeChoice> tape = o.tape.empty() ? TapeOfPaperCode(dm.dmPublic.dmPaperSize) : FindTape(o.tape);
  if (!tape) *error = "unknown tape \"" + o.tape + "\"; this model has:\n" + ListTapes();
  return tape;
}

}  // namespace

std::optional<JobSettings> BuildJobSettings(const std::u16string& printer, const PrintOptions& o, std::string* error) {
  PrinterHandle p;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &p.h, nullptr)) {
    *error = "cannot open the printer: " + std::to_string(GetLastError());
    return std::nullopt;
  }
  auto buffer = std::make_unique<DEVMODE_BUFFER>();
  if (!ReadAndMergeDevMode(buffer.get(), nullptr, p.h, printer.c_str())) {
    *error = "cannot read the printer's settings";
    return std::nullopt;
  }
  PRIVATE_DEVMODE& dm = buffer->dm;
  std::optional<TapeChoice> tape = ChosenTape(dm, o, error);
  if (!tape) return std::nullopt;
  if (o.lengthMm && tape->dieCut) {
    *error = tape->name + " has a fixed length";
    return std::nullopt;
  }
  DEVMODEW& pub = dm.dmPublic;
  pub.dmFields |= DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
  pub.dmPaperSize = static_cast<short>(tape->paperCode);
  pub.dmOrientation = o.orientation == Orientation::kPortrait ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE;
  pub.dmCopies = static_cast<short>(o.copies);
  if (o.lengthMm) {
    pub.dmFields |= DM_PAPERLENGTH;
    pub.dmPaperLength = static_cast<short>(*o.lengthMm * 10);
    SetCustomLength(&dm, tape->row, *o.lengthMm * 10);
  }
  dm.mirrorIndex = o.mirror ? 1 : 0;
  JobSettings s;
  s.tape = *tape;
  const auto* bytes = reinterpret_cast<const uint8_t*>(&dm);
  s.devmode.assign(bytes, bytes + pub.dmSize + pub.dmDriverExtra);
  return s;
}

}  // namespace orbell_print
