// orbell-decode FILE.prn [--model A|B] [--tape-image FILE.png]
// Reads a spooled job of the label printers and reports what it tells the printer; the model is taken
// from the job header's length byte unless given.
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "job_report.h"
#include "tape_image.h"

namespace {

using decoder::PrinterModel;

int Usage() {
  std::cerr << "usage: orbell-decode FILE.prn [--model A|B] [--tape-image FILE.png]\n";
  return 2;
}

// The header's third byte is the low byte of its length after the first three bytes.
std::optional<PrinterModel> ModelOfHeader(const std::vector<uint8_t>& data) {
  if (data.size() < 3) return std::nullopt;
  for (PrinterModel m : {PrinterModel::kA, PrinterModel::kB})
    if (data[2] == static_cast<uint8_t>(decoder::JobHeaderSize(m) - 3)) return m;
  return std::nullopt;
}

struct Options {
  std::string input, image;
  std::optional<PrinterModel> model;
};

bool ParseArgs(int argc, char** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--model" && i + 1 < argc) {
      std::string m = argv[++i];
      if (m != "A" && m != "B") return false;
      o->model = m == "A" ? PrinterModel::kA : PrinterModel::kB;
    } else if (a == "--tape-image" && i + 1 < argc) {
      o->image = argv[++i];
    } else if (!a.empty() && a[0] != '-' && o->input.empty()) {
      o->input = a;
    } else {
      return false;
    }
  }
  return !o->input.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!ParseArgs(argc, argv, &o)) return Usage();
  std::ifstream in(o.input, std::ios::binary);
  if (!in) {
    std::cerr << "orbell-decode: cannot read " << o.input << "\n";
    return 1;
  }
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::optional<PrinterModel> model = o.model ? o.model : ModelOfHeader(data);
  if (!model) {
    std::cerr << "orbell-decode: " << o.input << " does not start with a job header of either model\n";
    return 1;
  }
  decoder::DecodedStream job = decoder::DecodeStream(data, *model);
  std::cout << "model " << (*model == PrinterModel::kA ? "A" : "B") << ", " << data.size() << " bytes\n";
  orbell_decode::PrintJob(std::cout, job, *model);
  if (!o.image.empty()) {
    std::string error;
    if (!tape_image::WritePng(tape_image::RenderTape(job), o.image, &error)) {
      std::cerr << "orbell-decode: " << error << "\n";
      return 1;
    }
    std::cout << "tape image: " << o.image << "\n";
  }
  return job.ok ? 0 : 1;
}
