// The printer as its connections see it: one SimPrinter shared by every channel; one connection holding
// a document at a time (from its first job data or its start of a document until its end of the
// document or its end) and one the exclusive session (take to release); the answers kept for each
// connection, and the labels written out after every one printed. Safe to call from one thread per
// connection.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "printer/device_frame.h"
#include "printer/received_log.h"
#include "printer/sim_printer.h"

namespace sim {

struct ServiceOptions {
  Model model = Model::kA;
  size_t buffer = 65536;
  std::string output;   // folder for the label pictures and labels.json; empty: none written
  int resetPolls = 0;   // LPT status reads after a soft reset before the printer reports ready
  int runReads = 1;     // status reads a finished run or a feed stays in its phase
  bool receiveWhileStopped = false;  // a stopped printer keeps filling its receive buffer
  std::string received;  // file recording what the channels were handed (received_log.h); empty: none
};

class PrinterService {
 public:
  explicit PrinterService(const ServiceOptions& options);

  int Connect();
  // The connection is a TCP client's control connection (see device_frame.h).
  void MarkControl(int connection);
  void Disconnect(int connection);

  // Raw job data: the bytes taken (0 while another connection holds the printer or the buffer is full).
  size_t Data(int connection, std::span<const uint8_t> bytes);
  // Up to `most` queued answer bytes of the connection.
  std::vector<uint8_t> TakeAnswers(int connection, size_t most);
  // One request frame of the device channel; the encoded reply.
  std::vector<uint8_t> Handle(int connection, const Frame& request);

  // An action ("close cover", "load 12 mm tape", ...) or a condition to raise now ("cover open").
  bool Command(std::string_view line, std::string* error);
  bool SetFaultScript(std::string_view script, std::string* error);
  // Time passes: the receive buffer prints out.
  void Tick();
  // The last error writing the labels out, if any.
  std::string outputError() const;

 private:
  bool HeldByOther(int connection, bool forData = false) const;
  std::vector<uint8_t> Vendor(int connection, std::span<const uint8_t> input, bool* ok);
  uint8_t LptStatus();
  void AfterData(int connection);

  mutable std::mutex lock_;
  ServiceOptions options_;
  SimPrinter printer_;
  int next_ = 1;
  int document_ = 0, session_ = 0;  // the connections holding them; 0: nobody
  std::set<int> controls_;
  std::map<int, std::vector<uint8_t>> answers_;
  int resetPollsLeft_ = 0;
  bool released_ = false;  // a session ended since the last status read
  size_t written_ = 0;
  int jobsSeen_ = 0;
  std::string outputError_;
  ReceivedLog received_;
};

}  // namespace sim
