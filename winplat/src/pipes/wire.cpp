#include "pipes/wire.h"

#include <cstring>

namespace winplat::pipes {
namespace {

constexpr uint32_t kHandshakeMagic = 0x31485057;  // "WPH1"
constexpr size_t kHandshakeFixed = 16;            // magic, session, impersonation level, account length
constexpr size_t kMaxAccount = 256;

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

}  // namespace

uint32_t read_u32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::vector<uint8_t> make_frame(const void* payload, DWORD length) {
  std::vector<uint8_t> frame;
  frame.reserve(kFrameHeader + length);
  put_u32(frame, length);
  if (length)
    frame.insert(frame.end(), static_cast<const uint8_t*>(payload), static_cast<const uint8_t*>(payload) + length);
  return frame;
}

std::vector<uint8_t> encode_handshake(const Handshake& h) {
  std::vector<uint8_t> out;
  put_u32(out, kHandshakeMagic);
  put_u32(out, h.session);
  put_u32(out, h.impersonation);
  put_u32(out, static_cast<uint32_t>(h.account.size()));
  out.insert(out.end(), h.account.begin(), h.account.end());
  return out;
}

std::optional<Handshake> decode_handshake(std::span<const uint8_t> payload) {
  if (payload.size() < kHandshakeFixed || read_u32(payload.data()) != kHandshakeMagic) return std::nullopt;
  uint32_t account_length = read_u32(payload.data() + 12);
  if (account_length == 0 || account_length > kMaxAccount || account_length != payload.size() - kHandshakeFixed)
    return std::nullopt;
  Handshake h;
  h.session = read_u32(payload.data() + 4);
  h.impersonation = read_u32(payload.data() + 8);
  h.account.assign(reinterpret_cast<const char*>(payload.data() + kHandshakeFixed), account_length);
  if (h.account.find('\0') != std::string::npos) return std::nullopt;
  return h;
}

}  // namespace winplat::pipes
