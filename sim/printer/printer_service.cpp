#include "printer/printer_service.h"

#include <algorithm>

#include "printer/label_output.h"

namespace sim {
namespace {

constexpr std::string_view kHeldElsewhere = "held by another connection";
constexpr std::string_view kHeldElsewhereInSession = "held by another connection 3";
constexpr uint8_t kNoTapeError = 6;

// Exclusive-session commands of the vendor request and their reply status.
constexpr uint8_t kStatusRead = 1, kTake = 2, kRelease = 3, kQuery = 4;
constexpr uint8_t kRefused = 1, kHeldByOther = 2;
// Phases the connection sees.
constexpr uint8_t kHeldByDocument = 1, kHeldInSession = 3, kAfterSession = 5;

}  // namespace

PrinterService::PrinterService(const ServiceOptions& options)
    : options_(options), printer_(options.model, options.buffer) {
  printer_.SetRunReads(options.runReads);
  printer_.SetReceiveWhileStopped(options.receiveWhileStopped);
  if (!received_.Open(options.received)) outputError_ = "cannot write " + options.received;
}

int PrinterService::Connect() {
  std::lock_guard g(lock_);
  return next_++;
}

void PrinterService::MarkControl(int connection) {
  std::lock_guard g(lock_);
  controls_.insert(connection);
}

void PrinterService::Disconnect(int connection) {
  std::lock_guard g(lock_);
  if (document_ == connection) document_ = 0;
  if (session_ == connection) session_ = 0;
  answers_.erase(connection);
  controls_.erase(connection);
}

bool PrinterService::HeldByOther(int connection, bool forData) const {
  bool control = controls_.count(connection) != 0;
  // A control connection is the side channel of a TCP client whose job runs on its data connection: it
  // does not see that job as someone else's, and the job's data is not refused for its session.
  bool document = document_ != 0 && document_ != connection && !control;
  bool session = session_ != 0 && session_ != connection && !(forData && controls_.count(session_));
  return document || session || printer_.Holds(kHeldElsewhere) || printer_.Holds(kHeldElsewhereInSession);
}

size_t PrinterService::Data(int connection, std::span<const uint8_t> bytes) {
  std::lock_guard g(lock_);
  if (bytes.empty() || HeldByOther(connection, true)) return 0;
  document_ = connection;
  size_t taken = printer_.Receive(bytes);
  received_.Record(ReceivedKind::kData, static_cast<uint32_t>(bytes.size()), bytes.first(taken));
  AfterData(connection);
  return taken;
}

void PrinterService::AfterData(int connection) {
  // The answer is the status block at the last job's end: an unread one is replaced, never piled up.
  if (jobsSeen_ != printer_.jobsEnded()) answers_[connection] = printer_.CurrentStatus();
  jobsSeen_ = printer_.jobsEnded();
  std::vector<uint8_t> soft = printer_.TakeAnswers();
  answers_[connection].insert(answers_[connection].end(), soft.begin(), soft.end());
  if (options_.output.empty() || printer_.labels().size() == written_) return;
  std::string error;
  if (WriteLabels(printer_.labels(), options_.output, &error, written_)) {
    written_ = printer_.labels().size();
    outputError_.clear();
  } else {
    outputError_ = error;
  }
}

std::vector<uint8_t> PrinterService::TakeAnswers(int connection, size_t most) {
  std::lock_guard g(lock_);
  auto it = answers_.find(connection);
  if (it == answers_.end()) return {};
  size_t n = std::min(most, it->second.size());
  std::vector<uint8_t> out(it->second.begin(), it->second.begin() + n);
  it->second.erase(it->second.begin(), it->second.begin() + n);
  return out;
}

std::vector<uint8_t> PrinterService::Vendor(int connection, std::span<const uint8_t> input, bool* ok) {
  *ok = true;
  switch (input[0]) {
    case kStatusRead: {
      std::vector<uint8_t> block = printer_.StatusBlock();
      // Another connection's document shows 1, another's exclusive session 3; the first read after a
      // session ends shows 5.
      if (block[1] == 0 && HeldByOther(connection))
        block[1] = session_ != 0 && session_ != connection ? kHeldInSession : kHeldByDocument;
      else if (block[1] == 0 && released_)
        block[1] = kAfterSession;
      released_ = false;
      return block;
    }
    case kTake:
      if (HeldByOther(connection)) return {kTake, kRefused};
      session_ = connection;
      return {kTake, 0};
    case kRelease:
      if (session_ == connection) {
        session_ = 0;
        released_ = true;
      }
      return {kRelease, 0};
    case kQuery:
      return {kQuery, static_cast<uint8_t>(HeldByOther(connection) ? kHeldByOther : 0)};
    default:
      *ok = false;
      return {};
  }
}

uint8_t PrinterService::LptStatus() {
  uint8_t status = 0;
  if (resetPollsLeft_ > 0)
    --resetPollsLeft_;
  else
    status |= 0x10;
  if (printer_.error() == 0) status |= 0x08;
  if (printer_.error() == kNoTapeError || printer_.Holds("tape end")) status |= 0x20;
  return status;
}

std::vector<uint8_t> PrinterService::Handle(int connection, const Frame& request) {
  const uint8_t reply = frame::ReplyOf(request.kind);
  const std::vector<uint8_t>& p = request.payload;
  uint32_t most = 0;
  switch (request.kind) {
    case frame::kData:
      return EncodeFrame(reply, DwordPayload(static_cast<uint32_t>(Data(connection, p))));
    case frame::kRead:
      if (!ReadDword(p, &most)) return EncodeFrame(frame::kError, "a read names the most bytes wanted as a DWORD");
      return EncodeFrame(reply, TakeAnswers(connection, std::min<uint32_t>(most, kMaxPayload)));
    default:
      break;
  }
  std::lock_guard g(lock_);
  switch (request.kind) {
    case frame::kVendor: {
      bool ok = p.size() == 3;
      std::vector<uint8_t> answer = ok ? Vendor(connection, p, &ok) : std::vector<uint8_t>();
      if (!ok) return EncodeFrame(frame::kError, "a vendor request is 3 bytes: command 1 to 4, 0, 0");
      return EncodeFrame(reply, answer);
    }
    case frame::kLptStatus: {
      uint8_t status = LptStatus();
      return EncodeFrame(reply, std::span(&status, 1));
    }
    case frame::kSoftReset:
      printer_.SoftReset();
      received_.Record(ReceivedKind::kSoftReset, 0, {});
      resetPollsLeft_ = options_.resetPolls;
      return EncodeFrame(reply, std::span<const uint8_t>());
    case frame::kStartDoc: {
      uint8_t held = HeldByOther(connection, true) ? 1 : 0;
      if (!held) document_ = connection;
      if (!held) received_.Record(ReceivedKind::kStartDoc, 0, {});
      return EncodeFrame(reply, std::span(&held, 1));
    }
    case frame::kEndDoc:
      if (document_ == connection) document_ = 0;
      received_.Record(ReceivedKind::kEndDoc, 0, {});
      return EncodeFrame(reply, std::span<const uint8_t>());
    default:
      return EncodeFrame(frame::kError, "unknown request");
  }
}

bool PrinterService::Command(std::string_view line, std::string* error) {
  std::lock_guard g(lock_);
  if (printer_.Act(line) || printer_.Raise(line)) return true;
  *error = "unknown action or condition \"" + std::string(line) + "\"";
  return false;
}

bool PrinterService::SetFaultScript(std::string_view script, std::string* error) {
  std::lock_guard g(lock_);
  return printer_.SetFaultScript(script, error);
}

void PrinterService::Tick() {
  std::lock_guard g(lock_);
  printer_.Drain();
}

std::string PrinterService::outputError() const {
  std::lock_guard g(lock_);
  return outputError_;
}

}  // namespace sim
