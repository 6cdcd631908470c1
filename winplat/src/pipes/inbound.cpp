#include "pipes/inbound.h"

#include <algorithm>
#include <cstring>

#include "pipes/wire.h"

namespace winplat::pipes {

void Inbound::feed(const uint8_t* data, size_t length) {
  while (length > 0) {
    if (!messages_.empty() && !messages_.back().complete()) {
      Message& m = messages_.back();
      size_t n = std::min(length, static_cast<size_t>(m.total) - m.data.size());
      m.data.insert(m.data.end(), data, data + n);
      data += n;
      length -= n;
      continue;
    }
    size_t n = std::min(length, kFrameHeader - header_have_);
    std::memcpy(header_ + header_have_, data, n);
    header_have_ += n;
    data += n;
    length -= n;
    if (header_have_ == kFrameHeader) {
      messages_.push_back(Message{read_u32(header_), {}, 0});
      header_have_ = 0;
    }
  }
}

void Inbound::drop_finished_front() {
  while (!messages_.empty() && messages_.front().complete() && messages_.front().taken == messages_.front().total)
    messages_.pop_front();
}

std::optional<ReadResult> Inbound::read_message(uint8_t* out, DWORD length) {
  if (messages_.empty()) return std::nullopt;
  Message& m = messages_.front();
  size_t remaining = m.total - m.taken;
  size_t n = std::min<size_t>(length, m.available());
  // An incomplete message can still fill a smaller buffer; otherwise wait for all of it.
  if (!m.complete() && (n < length || length >= remaining)) return std::nullopt;
  if (n) std::memcpy(out, m.data.data() + m.taken, n);
  m.taken += n;
  ReadResult r{n == remaining ? DWORD{ERROR_SUCCESS} : DWORD{ERROR_MORE_DATA}, static_cast<DWORD>(n)};
  if (r.error == ERROR_SUCCESS) messages_.pop_front();
  return r;
}

std::optional<ReadResult> Inbound::read_bytes(uint8_t* out, DWORD length) {
  if (length == 0) return ReadResult{};
  size_t done = 0;
  for (auto& m : messages_) {
    size_t n = std::min<size_t>(length - done, m.available());
    if (n) std::memcpy(out + done, m.data.data() + m.taken, n);
    m.taken += n;
    done += n;
    if (done == length || !m.complete()) break;
  }
  drop_finished_front();
  if (done == 0) return std::nullopt;
  return ReadResult{ERROR_SUCCESS, static_cast<DWORD>(done)};
}

PeekResult Inbound::peek(uint8_t* out, DWORD length, bool message_type) const {
  PeekResult r;
  size_t available = 0;
  for (const auto& m : messages_) available += m.available();
  r.available = static_cast<DWORD>(std::min<size_t>(available, 0xFFFFFFFFu));
  size_t copied = 0;
  for (const auto& m : messages_) {
    size_t n = out ? std::min<size_t>(length - copied, m.available()) : 0;
    if (n) std::memcpy(out + copied, m.data.data() + m.taken, n);
    copied += n;
    if (message_type) {
      r.left_this_message = static_cast<DWORD>(m.total - m.taken - n);
      break;
    }
    if (copied == length || !m.complete()) break;
  }
  r.copied = static_cast<DWORD>(copied);
  return r;
}

Inbound::First Inbound::take_first(std::vector<uint8_t>& out, size_t limit) {
  if (messages_.empty()) return First::kWaiting;
  if (messages_.front().total > limit) return First::kTooLong;
  if (!messages_.front().complete()) return First::kWaiting;
  out = std::move(messages_.front().data);
  messages_.pop_front();
  return First::kReady;
}

void Inbound::clear() {
  messages_.clear();
  header_have_ = 0;
}

}  // namespace winplat::pipes
