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
  PrintWaiting();
  size_t taken = 0;
  for (uint8_t byte : data) {
    if (parser_.error() != StreamError::kNone) {
      ++taken;  // the rest of a broken job is dropped
      continue;
    }
    if (soft_.mode()) {
      ++taken;
      if (!soft_.Push(byte)) {
        softError_ = true;
        latched_[0] = kDataError;
        latched_[1] = latched_[2] = 0;
      }
      continue;
    }
    if (buffered_ >= capacity_) break;
    if (Stopped() || !waiting_.empty()) {
      if (!receiveWhileStopped_) break;
      waiting_.push_back(byte);
    } else {
      Take(byte);
    }
    ++buffered_;
    ++taken;
  }
  return taken;
}

void SimPrinter::Take(uint8_t byte) {
  if (!parser_.Push(byte)) {
    latched_[0] = kDataError;
    latched_[1] = latched_[2] = 0;
  }
}

// What came in while the run was stopped prints once it runs again, up to the next stop.
void SimPrinter::PrintWaiting() {
  while (!waiting_.empty() && !Stopped() && !soft_.mode()) {
    uint8_t byte = waiting_.front();
    waiting_.pop_front();
    Take(byte);
  }
}

std::vector<uint8_t> SimPrinter::StatusBlock() {
  RunScript(FaultTrigger::kAtStatusRead, ++statusReads_);
  std::vector<uint8_t> b = CurrentStatus();
  // The read takes time: the buffer prints out and a finished run comes to rest.
  Drain();
  if (!jobOpen_ && printingReads_ > 0) --printingReads_;
  if (feedReads_ > 0) --feedReads_;
  return b;
}

void SimPrinter::Drain() {
  PrintWaiting();
  if (!Stopped()) buffered_ = parser_.held() + waiting_.size();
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
  PutBigEndian(b, 12, counter_, 2);
  std::copy(std::begin(latched_), std::end(latched_), b.begin() + 14);
  b[kTapeTypeReadByte] = 1;  // the cartridge's tape type was read
  if (b.size() >= 29) PutBigEndian(b, 25, static_cast<uint32_t>(freeSpace()), 4);
  PutConditions(b);
  return b;
}

void SimPrinter::PutConditions(std::vector<uint8_t>& b) const {
  for (const Condition* c : conditions_) {
    b[5] |= c->flags;
    b[11] |= c->flags2;
    for (const BytePatch& p : c->patch) {
      if (!p.value && !p.at) continue;
      if (p.at == kWidthByte || p.at >= b.size()) continue;  // the width is the loaded tape's
      b[p.at] = p.bits ? static_cast<uint8_t>(b[p.at] | p.value) : p.value;
    }
    if (c->extended && b.size() > 49) {
      b[kExtendedByte] = c->extended;
      PutBigEndian(b, 34, c->total, 4);
      PutBigEndian(b, 42, c->used, 4);
      PutBigEndian(b, 46, c->total & 0xFFFF, 2);
      PutBigEndian(b, 48, c->used & 0xFFFF, 2);
    }
  }
}

void SimPrinter::SoftReset() {
  parser_.Reset();
  buffered_ = 0;
  current_ = PrintedLabel();
  cutMark_ = false;
  jobOpen_ = false;
  soft_.End();
  softError_ = false;
  feedReads_ = 0;
  waiting_.clear();
  counter_ = 0;
}

uint8_t SimPrinter::error() const {
  if (parser_.error() != StreamError::kNone || softError_) return kDataError;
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
  // A feed shows 1 until it is done, then 0.
  if (feedReads_ > 0) return 1;
  if (jobOpen_ || printingReads_ > 0) {
    if (SettingByte('Y', 0, 0) == 1) return 6;  // one label at a time
    return Holds("label winder attached") ? 34 : 2;
  }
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
  DropCartridge();
}

void SimPrinter::DropCartridge() {
  std::erase_if(conditions_, [](const Condition* c) { return c->cartridge; });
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
    DropCartridge();
    return true;
  }
  constexpr std::string_view kLoadCode = "load tape code ";
  if (action.starts_with(kLoadCode)) {
    std::string_view code = action.substr(kLoadCode.size());
    int value = 0;
    auto [end, ec] = std::from_chars(code.data(), code.data() + code.size(), value);
    if (ec != std::errc() || end != code.data() + code.size() || value < 0 || value > 0xFF) return false;
    LoadTape(static_cast<uint8_t>(value));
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
  for (const BytePatch& p : c.patch)
    if (p.at == kWidthByte) widthCode_ = p.value;  // a cartridge of its own width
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
  // The mode packets and the feed are commands to an idle printer, not a job's settings.
  if (command == 'J' || command == 'U') {
    if (params[0] == 1) soft_.Start(command == 'J' ? 1 : 2);
    return;
  }
  if (command == '+') {
    Feed(params[0] == 1);
    return;
  }
  if (!jobOpen_ && command != '@') StartJob();
  if (command == 'L') current_ = PrintedLabel();
  if (command == '@') {
    // Cut after the job: the last label of the job is cut when it was not already.
    if (SettingByte('C', 2, 0) && !labels_.empty() && labels_.back().copy == jobs_ && !labels_.back().cut) {
      labels_.back().cut = true;
      ++cutEvents_;
    }
    jobOpen_ = false;
    ++jobsEnded_;
    printingReads_ = runReads_;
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

// A feed runs blank tape out of the printer: a label without lines, cut when asked.
void SimPrinter::Feed(bool cut) {
  PrintedLabel blank;
  blank.cut = cut;
  blank.copy = jobs_;
  if (cut) ++cutEvents_;
  labels_.push_back(std::move(blank));
  feedReads_ = runReads_;
}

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
