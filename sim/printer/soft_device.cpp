#include "printer/soft_device.h"

namespace sim {
namespace {

constexpr uint8_t kEsc = 0x1B, kBrace = 0x7B, kClose = 0x7D;
// The largest setting frame the printer takes: 244 data bytes and its 11 bytes of frame.
constexpr size_t kMaxFrame = 255;

uint16_t U16(const std::vector<uint8_t>& d, size_t at) { return static_cast<uint16_t>(d[at] | d[at + 1] << 8); }

uint8_t FrameSum(const std::vector<uint8_t>& f, size_t from, size_t to) {
  uint8_t sum = 0;
  for (size_t i = from; i < to; ++i) sum = static_cast<uint8_t>(sum + f[i]);
  return sum;
}

}  // namespace

SoftDevice::SoftDevice() {
  settings_[0x1011] = {3};
  settings_[0x1009] = {4};
}

void SoftDevice::Start(int mode) {
  mode_ = mode;
  held_.clear();
  prepared_ = false;
}

bool SoftDevice::Fail() {
  End();
  return false;
}

bool SoftDevice::Push(uint8_t byte) {
  if (!mode_) return false;
  held_.push_back(byte);
  size_t n = held_.size();
  if (n == 1) return byte == kEsc || byte == 'C' ? true : Fail();
  if (held_[0] == kEsc) {
    if (n == 2 && byte != kBrace) return Fail();
    if (n == 3 && (byte < 3 || byte > 5)) return Fail();
    return n >= 3 && n == 3u + held_[2] ? Command() : true;
  }
  if ((n == 2 && byte != 'F') || (n == 3 && byte != ';')) return Fail();
  if (n == 5 && (U16(held_, 3) < 6 || U16(held_, 3) + 5u > kMaxFrame)) return Fail();
  return n >= 5 && n == U16(held_, 3) + 5u ? Command() : true;
}

bool SoftDevice::Command() {
  std::vector<uint8_t> f;
  f.swap(held_);
  size_t n = f.size();
  if (f[0] == 'C') {
    // "CF;" L ";" id ";" data ";" sum
    if (f[5] != ';' || f[8] != ';' || f[n - 2] != ';' || FrameSum(f, 5, n - 1) != f[n - 1]) return Fail();
    uint16_t id = U16(f, 6);
    uint8_t status = prepared_ ? 0 : 1;
    if (prepared_) settings_[id].assign(f.begin() + 9, f.end() - 2);
    prepared_ = false;
    Answer(true, id, status, {});
    return true;
  }
  if (f[n - 1] != kClose || FrameSum(f, 3, n - 2) != f[n - 2]) return Fail();
  uint8_t command = f[3];
  if (command == 'w' && n == 6) {
    prepared_ = true;
    if (mode_ == 1) Answer(true, 0, 0, {});
    return true;
  }
  if (command == 'f' && n == 8) {
    uint16_t id = U16(f, 4);
    std::vector<uint8_t> data;
    if (id == kMemoryId) {
      data.resize(kMemorySize);
      for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    } else if (auto it = settings_.find(id); it != settings_.end()) {
      data = it->second;
    }
    Answer(false, id, 0, data);
    return true;
  }
  if ((command == 'J' || command == 'U') && n == 7 && f[4] == 0) {
    End();
    return true;
  }
  return Fail();
}

void SoftDevice::Answer(bool ack, uint16_t id, uint8_t status, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> a = {'C', static_cast<uint8_t>(ack ? 'R' : 'F'), ';'};
  auto put16 = [&a](uint16_t v) {
    a.push_back(static_cast<uint8_t>(v));
    a.push_back(static_cast<uint8_t>(v >> 8));
  };
  if (mode_ == 2) {
    // The frame: its length counts from the ";" after it to the sum.
    put16(static_cast<uint16_t>((ack ? 2 : data.size()) + 6));
    a.push_back(';');
    put16(id);
    a.push_back(';');
    if (ack) put16(status);
    a.insert(a.end(), data.begin(), data.end());
    a.push_back(';');
    a.push_back(FrameSum(a, 5, a.size()));
  } else {
    uint32_t sum = 0;
    for (uint8_t b : data) sum += b;
    put16(id);
    a.push_back(static_cast<uint8_t>(data.size() >> 8));
    a.push_back(static_cast<uint8_t>(data.size()));
    a.insert(a.end(), {';', status, 0, ';'});
    if (!data.empty()) {
      a.insert(a.end(), data.begin(), data.end());
      a.insert(a.end(), {';', static_cast<uint8_t>(sum >> 24), static_cast<uint8_t>(sum >> 16),
                         static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)});
    }
  }
  answers_.insert(answers_.end(), a.begin(), a.end());
}

std::vector<uint8_t> SoftDevice::TakeAnswers() {
  std::vector<uint8_t> out;
  out.swap(answers_);
  return out;
}

}  // namespace sim
