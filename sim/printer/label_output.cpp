#include "printer/label_output.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tape_image.h"

namespace sim {
namespace {

std::string PngName(size_t index) {
  char name[32];
  std::snprintf(name, sizeof name, "label-%03zu.png", index + 1);
  return name;
}

bool WritePicture(const PrintedLabel& label, const std::string& path, std::string* error) {
  decoder::DecodedStream one;
  one.labels.emplace_back();
  one.labels.back().lines = label.lines;
  return tape_image::WritePng(tape_image::RenderTape(one), path, error);
}

}  // namespace

std::string LabelLog(const std::vector<PrintedLabel>& labels, const std::vector<std::string>& pngNames) {
  std::string out = "[\n";
  for (size_t i = 0; i < labels.size(); ++i) {
    const PrintedLabel& l = labels[i];
    out += "  {\"png\": \"" + pngNames[i] + "\", \"width\": " + std::to_string(l.width) +
           ", \"lines\": " + std::to_string(l.lines.size()) + ", \"cut\": " + (l.cut ? "true" : "false") +
           ", \"halfCut\": " + (l.halfCut ? "true" : "false") + ", \"density\": " + std::to_string(l.density) +
           ", \"speed\": " + std::to_string(l.speed) + ", \"copy\": " + std::to_string(l.copy) + "}";
    out += i + 1 < labels.size() ? ",\n" : "\n";
  }
  return out + "]\n";
}

bool WriteLabels(const std::vector<PrintedLabel>& labels, const std::string& folder, std::string* error,
                 size_t alreadyWritten) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) {
    *error = "cannot create " + folder;
    return false;
  }
  std::vector<std::string> names;
  for (size_t i = 0; i < labels.size(); ++i) {
    names.push_back(labels[i].lines.empty() ? "" : PngName(i));
    if (i >= alreadyWritten && !names.back().empty() && !WritePicture(labels[i], folder + "/" + names.back(), error))
      return false;
  }
  std::string path = folder + "/labels.json";
  std::ofstream log(path, std::ios::binary | std::ios::trunc);
  log << LabelLog(labels, names);
  if (!log.flush()) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace sim
