// What travels on a pipe connection: every message is a frame (a 32-bit little-endian length, then
// that many bytes), so message boundaries survive the stream socket and a zero-length message is a
// frame of its own. The first frame from a client is its handshake: who is connecting.
//
// Trust model: the host kernel vouches for the peer's pid and host user (SO_PEERCRED), and only this
// host user can reach the socket files. The account and session are what the client's winplat says
// the connecting thread acts as (winplat::machine::effective_identity()); every process of the machine
// runs winplat, so that word is taken, but a handshake without an account is refused.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace winplat::pipes {

inline constexpr size_t kFrameHeader = 4;
inline constexpr size_t kMaxHandshake = 1024;

struct Handshake {
  DWORD session = 0;
  DWORD impersonation = 0;  // SECURITY_ANONYMOUS .. SECURITY_DELEGATION, as CreateFile's flags ask
  std::string account;      // UTF-8, never empty
};

// Header + payload of one message.
std::vector<uint8_t> make_frame(const void* payload, DWORD length);
uint32_t read_u32(const uint8_t* p);

// The handshake's payload (framed by the caller with make_frame).
std::vector<uint8_t> encode_handshake(const Handshake& h);
// nullopt for anything malformed: wrong magic, lengths beyond the bytes received, an empty account.
std::optional<Handshake> decode_handshake(std::span<const uint8_t> payload);

}  // namespace winplat::pipes
