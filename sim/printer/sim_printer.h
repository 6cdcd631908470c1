// A label printer of model A or B fed its command stream in any pieces. It keeps the loaded tape, the
// cover, the settings of the setting packets, a receive buffer with its free space, the label counter,
// its phase and the conditions a fault script raises, answers the vendor status block, and keeps every
// label it printed. Time is counted in status reads: each read drains the receive buffer and moves a
// finished run on to idle. A run shows phase 2 (6 after "Y" 01, 34 with the label winder attached) until
// its job has ended and the run reads have passed; a "+" feed shows phase 1 for the run reads, then 0.
// Soft mode ("J"/"U" 01) takes the bytes that follow as device commands (soft_device.h).
#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printer/fault_script.h"
#include "printer/printer_conditions.h"
#include "printer/printer_model.h"
#include "printer/soft_device.h"
#include "printer/stream_parser.h"
#include "stream_decoder/stream_decoder.h"

namespace sim {

struct PrintedLabel {
  std::vector<decoder::RasterLine> lines;  // in feed order
  int width = 0;                           // dots across the tape (widest line)
  bool cut = false, halfCut = false;
  int density = 0;  // -5..+5 from the "D" packet
  int speed = 0;    // "s": 0 high, 1 low, 2 medium
  int copy = 1;     // the job it belongs to, from 1
};

class SimPrinter : private StreamEvents {
 public:
  // The receive buffer holds at least one job header.
  explicit SimPrinter(Model model, size_t bufferCapacity = 65536);

  // Takes what the receive buffer has room for while no condition stops the run; the count taken. After a
  // malformed packet the rest of the job is taken and dropped.
  size_t Receive(std::span<const uint8_t> data);
  // One status read: the block (78 or 24 bytes), then the clock moves on by one read.
  std::vector<uint8_t> StatusBlock();
  // The block as it stands, without a read: what the printer sends back on its own at a job's end.
  std::vector<uint8_t> CurrentStatus() const;
  // Time passes without a status read: what the receive buffer holds prints out unless a condition stops
  // the run.
  void Drain();
  // Drops the receive buffer, any partial label, soft mode and a data error, and restarts the label
  // counter: the counter counts the labels finished since the last soft reset, across jobs and copies.
  void SoftReset();
  // Soft-mode answers not yet taken (see soft_device.h).
  std::vector<uint8_t> TakeAnswers() { return soft_.TakeAnswers(); }
  int softMode() const { return soft_.mode(); }
  // Status reads a finished run, or a feed, stays in its phase (at least 1).
  void SetRunReads(int reads) { runReads_ = reads < 1 ? 1 : reads; }
  // Whether a stopped printer goes on taking bytes into its receive buffer (as long as it has room) and
  // prints them once it runs again; a soft reset drops them. Off: a stopped printer takes nothing.
  void SetReceiveWhileStopped(bool on) { receiveWhileStopped_ = on; }

  // "close cover", "load 12 mm tape", "load tape code 17", "unload tape", "clear": false for an unknown
  // action. Loading or unloading a tape drops what the old cartridge told about itself.
  bool Act(std::string_view action);
  // Conditions to raise now, after a label or at a status read (see fault_script.h).
  bool SetFaultScript(std::string_view script, std::string* error);
  bool Raise(std::string_view condition);
  void LoadTape(uint8_t widthCode);

  const PrinterModel& model() const { return model_; }
  const std::vector<PrintedLabel>& labels() const { return labels_; }
  uint16_t counter() const { return counter_; }
  size_t freeSpace() const { return capacity_ - buffered_; }
  StreamError streamError() const { return parser_.error(); }
  const std::vector<uint8_t>* Setting(uint8_t command) const;
  uint8_t error() const;
  int cutEvents() const { return cutEvents_; }
  int jobsEnded() const { return jobsEnded_; }
  bool Holds(std::string_view condition) const;

 private:
  void JobHeader(std::span<const uint8_t> header) override;
  void Packet(uint8_t command, std::span<const uint8_t> params) override;
  void RasterLine(int dots, std::span<const uint8_t> bits) override;
  void PageEnd() override;
  void CutMark() override;
  int PrintableDots() const override;

  void StartJob();
  void Apply(const Condition& c);
  void RunScript(FaultTrigger trigger, int at);
  bool Stopped() const;
  uint8_t Phase() const;
  uint8_t SettingByte(uint8_t command, size_t at, uint8_t fallback) const;
  void Feed(bool cut);
  void PutConditions(std::vector<uint8_t>& b) const;
  void DropCartridge();
  void Take(uint8_t byte);
  void PrintWaiting();

  const PrinterModel& model_;
  size_t capacity_, buffered_ = 0;
  StreamParser parser_;
  uint8_t widthCode_ = 5;
  bool tapeEnd_ = false;
  std::vector<const Condition*> conditions_;
  uint8_t latched_[3] = {0, 0, 0};
  std::map<uint8_t, std::vector<uint8_t>> settings_;
  bool jobOpen_ = false;
  int jobs_ = 0;
  int jobsEnded_ = 0;
  int printingReads_ = 0;
  PrintedLabel current_;
  bool cutMark_ = false;
  std::vector<PrintedLabel> labels_;
  uint16_t counter_ = 0;
  int statusReads_ = 0;
  int cutEvents_ = 0;
  std::vector<FaultStep> script_;
  SoftDevice soft_;
  bool softError_ = false;
  int runReads_ = 1;
  int feedReads_ = 0;
  bool receiveWhileStopped_ = false;
  std::deque<uint8_t> waiting_;  // taken while stopped, not printed yet
};

}  // namespace sim
