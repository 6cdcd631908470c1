#include "job_report.h"

#include <iomanip>
#include <string>

namespace orbell_decode {
namespace {

std::string Narrow(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

void PrintHeader(std::ostream& out, const decoder::JobHeaderFields& h, decoder::PrinterModel model) {
  out << "job header (" << h.bytes.size() << " bytes, checksum " << (h.checksumOk ? "ok" : "BAD") << ")\n"
      << "  tape width " << h.tapeWidthMm << " mm, " << h.dpi << " dpi, copies " << h.copies << ", paper "
      << h.paper << ", length " << h.lengthMm << " mm, orientation " << h.orientation << "\n"
      << "  auto cut " << h.autoCut << ", cut " << h.cut << ", half cut " << h.halfCut << ", density "
      << h.density << ", speed " << h.speed << ", mirror " << h.mirror << ", flag byte " << h.flagByte << "\n"
      << "  preview " << h.preview << ", tape confirm " << h.tapeConfirm << ", settings confirm "
      << h.settingsConfirm << ", usage log " << h.usageLog << ", escape flags 0x" << std::hex << h.escapeFlags
      << std::dec << "\n";
  if (!h.appName.empty()) out << "  application \"" << Narrow(h.appName) << "\" \"" << Narrow(h.appSubName) << "\"\n";
  if (model == decoder::PrinterModel::kA) out << "  catch print " << h.catchPrint << ", winder " << h.winder << "\n";
}

void PrintPacket(std::ostream& out, const decoder::CommandPacket& p) {
  out << "  '" << static_cast<char>(p.command) << "'";
  for (uint8_t b : p.params) out << ' ' << std::hex << std::setw(2) << std::setfill('0') << int(b);
  out << std::dec << std::setfill(' ') << (p.checksumOk ? "" : "  (checksum BAD)") << "\n";
}

}  // namespace

void PrintJob(std::ostream& out, const decoder::DecodedStream& job, decoder::PrinterModel model) {
  PrintHeader(out, job.header, model);
  if (!job.blocks.empty()) out << "escape blocks: " << job.blocks.size() << "\n";
  out << "setting packets:\n";
  for (const auto& p : job.settings) PrintPacket(out, p);
  for (size_t i = 0; i < job.labels.size(); ++i) {
    const auto& l = job.labels[i];
    int dots = l.lines.empty() ? 0 : l.lines.front().dots;
    out << "label " << i + 1 << ": length " << l.length << ", lead " << l.lead << ", " << l.lines.size()
        << " raster lines of " << dots << " dots" << (l.pageEnd ? ", page end" : "") << "\n";
  }
  out << (job.jobEnd ? "job end\n" : "no job end\n");
  if (!job.ok) out << "decoding stopped: " << job.error << "\n";
}

}  // namespace orbell_decode
