#include "printer/sim_printer.h"

#include <algorithm>
#include <charconv>

namespace sim {
namespace {

constexpr uint8_t kNoTapeError = 6;

void PutBigEndian(std::vector<uint8_t>& b, size_t at, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i, value >>= 8) b[at + i] = static_cast<uint8_t>(value);
}

}  // namespace

SimPrinter::SimPrinter(Model model, size_t bufferCapacity)
    : model_(ModelData(model)),
      capacity_(std::max(bufferCapacity, model_.headerSize)),
      parser_(model_, *this, capacity_) {}

size_t SimPrinter::Receive(std::span<const uint8_t> data) {
  size_t taken = 0;
  for (uint8_t byte : data) {
    if (parser_.error() != StreamError::kNone) {
      ++taken;  // the rest of a broken job is dropped
      continue;
    }
    if (Stopped() || buffered_ >= capacity_) break;
    ++buffered_;
    ++taken;
    if (!parser_.Push(byte)) {
      latched_[0] = kDataError;
      latched_[1] = latched_[2] = 0;
    }
  }
  return taken;
}

std::vector<uint8_t> SimPrinter::StatusBlock() {
  RunScript(FaultTrigger::kAtStatusRead, ++statusReads_);
  std::vector<uint8_t> b = CurrentStatus();
  // The read takes time: the buffer prints out and a finished run comes to rest.
  Drain();
  if (!jobOpen_ && printingReads_ > 0) --printingReads_;
  return b;
}

void SimPrinter::Drain() {
  if (!Stopped()) buffered_ = parser_.held();
}

bool SimPrinter::Holds(std::string_view condition) const {
  return std::any_of(conditions_.begin(), conditions_.end(),
                     [condition](const Condition* c) { return c->name == condition; });
}

std::vector<uint8_t> SimPrinter::CurrentStatus() const {
  std::vector<uint8_t> b(model_.statusSize, 0);
  b[1] = Phase();
  b[2] = error();
  b[3] = widthCode_;
  for (const Condition* c : conditions_) {
    b[5] |= c->flags;
    b[11] |= c->flags2;
  }
  PutBigEndian(b, 12, counter_, 2);
  std::copy(std::begin(latched_), std::end(latched_), b.begin() + 14);
  b[23] = 1;  // the cartridge's tape type was read
  if (b.size() >= 29) PutBigEndian(b, 25, static_cast<uint32_t>(freeSpace()), 4);
  return b;
}

void SimPrinter::SoftReset() {
  parser_.Reset();
  buffered_ = 0;
  current_ = PrintedLabel();
  cutMark_ = false;
  jobOpen_ = false;
}

uint8_t SimPrinter::error() const {
  if (parser_.error() != StreamError::kNone) return kDataError;
  for (const Condition* c : conditions_)
    if (c->error) return c->error;
  if (!FindTape(model_, widthCode_)) return kNoTapeError;
  return 0;
}

bool SimPrinter::Stopped() const { return error() != 0; }

uint8_t SimPrinter::Phase() const {
  for (const Condition* c : conditions_)
    if (c->phase) return c->phase;
  if (Stopped()) return 0;
  if (jobOpen_ || printingReads_ > 0) return SettingByte('Y', 0, 0) == 1 ? 6 : 2;
  return 0;
}

const std::vector<uint8_t>* SimPrinter::Setting(uint8_t command) const {
  auto it = settings_.find(command);
  return it == settings_.end() ? nullptr : &it->second;
}

uint8_t SimPrinter::SettingByte(uint8_t command, size_t at, uint8_t fallback) const {
  const std::vector<uint8_t>* p = Setting(command);
  return p && p->size() > at ? (*p)[at] : fallback;
}

void SimPrinter::LoadTape(uint8_t widthCode) {
  widthCode_ = widthCode;
  std::erase_if(conditions_, [](const Condition* c) { return c->name == "tape end"; });
}

bool SimPrinter::Act(std::string_view action) {
  auto drop = [this](std::string_view name) {
    std::erase_if(conditions_, [name](const Condition* c) { return c->name == name; });
  };
  if (action == "close cover") {
    drop("cover open");
    return true;
  }
  if (action == "clear") {
    conditions_.clear();
    return true;
  }
  if (action == "unload tape") {
    widthCode_ = 0;
    return true;
  }
  constexpr std::string_view kLoad = "load ", kTape = " mm tape";
  if (action.starts_with(kLoad) && action.ends_with(kTape)) {
    std::string_view mm = action.substr(kLoad.size(), action.size() - kLoad.size() - kTape.size());
    int width = 0;
    auto [end, ec] = std::from_chars(mm.data(), mm.data() + mm.size(), width);
    const TapeRow* row = ec == std::errc() && end == mm.data() + mm.size() ? FindTapeMm(model_, width) : nullptr;
    if (!row) return false;
    LoadTape(row->widthCode);
    return true;
  }
  return false;
}

bool SimPrinter::Raise(std::string_view name) {
  const Condition* c = FindCondition(name);
  if (c) Apply(*c);
  return c != nullptr;
}

bool SimPrinter::SetFaultScript(std::string_view script, std::string* error) {
  std::vector<FaultStep> steps;
  if (!ParseFaultScript(script, &steps, error)) return false;
  script_ = std::move(steps);
  RunScript(FaultTrigger::kNow, 0);
  return true;
}

void SimPrinter::Apply(const Condition& c) {
  if (std::find(conditions_.begin(), conditions_.end(), &c) == conditions_.end()) conditions_.push_back(&c);
  if (c.error) {
    latched_[0] = c.error;
    latched_[1] = c.flags;
    latched_[2] = c.flags2;
  }
}

void SimPrinter::RunScript(FaultTrigger trigger, int at) {
  for (FaultStep& step : script_) {
    if (step.done || step.trigger != trigger || step.at != at) continue;
    step.done = true;
    Apply(*step.condition);
  }
}

void SimPrinter::StartJob() {
  jobOpen_ = true;
  ++jobs_;
  settings_.clear();
  std::fill(std::begin(latched_), std::end(latched_), 0);
}

void SimPrinter::JobHeader(std::span<const uint8_t>) {
  if (!jobOpen_) StartJob();
}

void SimPrinter::Packet(uint8_t command, std::span<const uint8_t> params) {
  if (!jobOpen_ && command != '@') StartJob();
  if (command == 'L') current_ = PrintedLabel();
  if (command == '+' && params[0] == 1) ++cutEvents_;
  if (command == '@') {
    // Cut after the job: the last label of the job is cut when it was not already.
    if (SettingByte('C', 2, 0) && !labels_.empty() && labels_.back().copy == jobs_ && !labels_.back().cut) {
      labels_.back().cut = true;
      ++cutEvents_;
    }
    jobOpen_ = false;
    ++jobsEnded_;
    printingReads_ = 1;
    return;
  }
  settings_[command].assign(params.begin(), params.end());
}

void SimPrinter::RasterLine(int dots, std::span<const uint8_t> bits) {
  decoder::RasterLine line;
  line.dots = dots;
  line.bits.assign(bits.begin(), bits.end());
  current_.width = std::max(current_.width, dots);
  current_.lines.push_back(std::move(line));
}

void SimPrinter::CutMark() { cutMark_ = true; }

void SimPrinter::PageEnd() {
  PrintedLabel label = std::move(current_);
  current_ = PrintedLabel();
  label.cut = SettingByte('C', 1, 0) != 0 || cutMark_;
  label.halfCut = SettingByte('C', 0, 0) == 2;
  label.density = static_cast<int>(SettingByte('D', 0, 5)) - 5;
  label.speed = SettingByte('s', 0, 0);
  label.copy = jobs_;
  cutMark_ = false;
  if (label.cut) ++cutEvents_;
  labels_.push_back(std::move(label));
  ++counter_;
  RunScript(FaultTrigger::kAfterLabel, static_cast<int>(labels_.size()));
}

int SimPrinter::PrintableDots() const { return sim::PrintableDots(model_, widthCode_, model_.dpi); }

}  // namespace sim
