#include "testkit/debug_log.h"

#include <winplat/debug_control.h>

#include <cstdlib>
#include <fstream>

#include "testkit/strings.h"

namespace testkit {
namespace {

// "[pid:tid] text"; anything else is kept as text with zero ids.
DebugLine parse(const std::string& line) {
  DebugLine out;
  out.text = line;
  if (line.empty() || line[0] != '[') return out;
  size_t colon = line.find(':'), close = line.find("] ");
  if (colon == std::string::npos || close == std::string::npos || colon > close) return out;
  out.pid = static_cast<unsigned>(std::strtoul(line.c_str() + 1, nullptr, 10));
  out.tid = static_cast<unsigned>(std::strtoul(line.c_str() + colon + 1, nullptr, 10));
  out.text = line.substr(close + 2);
  return out;
}

}  // namespace

std::vector<DebugLine> debug_log() {
  std::vector<DebugLine> lines;
  std::ifstream in(winplat::DebugLogPath(), std::ios::binary);
  for (std::string line; std::getline(in, line);) lines.push_back(parse(line));
  return lines;
}

std::vector<DebugLine> debug_log_of(unsigned pid) {
  std::vector<DebugLine> mine;
  for (auto& line : debug_log())
    if (line.pid == pid) mine.push_back(std::move(line));
  return mine;
}

bool debug_log_contains(std::string_view fragment) {
  for (const auto& line : debug_log())
    if (line.text.find(fragment) != std::string::npos) return true;
  return false;
}

std::vector<std::string> debug_output() {
  std::vector<std::string> texts;
  for (const auto& text : winplat::DebugOutput()) texts.push_back(u8(text));
  return texts;
}

void clear_debug_output() { winplat::ClearDebugOutput(); }

}  // namespace testkit
