// The printer in soft mode: after the mode packet ("J" 01 mode 1, "U" 01 mode 2) the bytes it receives
// are device commands, not print data, until the end packet ("J" 00 or "U" 00). The command set:
//
//   query    1B 7B 05 66 id-lo id-high sum 7D          answers the setting's value
//   prepare  1B 7B 03 77 77 7D                          readies the next setting frame; no answer in mode 2
//   setting  "CF;" L(LE) ";" id(LE) ";" n data ";" sum   L = n + 6; the sum is the low byte of the bytes
//                                                       from the ";" after L to the ";" after the data;
//                                                       acknowledged with status 00 00 when a prepare came
//                                                       before it, 01 00 otherwise
//
// Answers in mode 2 are the frames themselves: a reply "CF;" L ";" id ";" data ";" sum, an
// acknowledgement "CR;" 08 00 ";" id ";" status(LE) ";" sum (a 5-byte head with the length after it
// little-endian at bytes 3-4, then that many bytes). Answers in mode 1 have an 11-byte head:
//   bytes 0-2 "CF;" (or "CR;" for an acknowledgement), 3-4 the id (LE), 5-6 the data length n
//   (big-endian), 7 ";", 8 the status (0 accepted, 1 refused), 9 zero, 10 ";"
// followed, when n > 0, by n + 5 bytes: the data, ";" and the 32-bit big-endian sum of the data bytes.
// Every mode-1 command is answered, the prepare with the head alone.
//
// The printer holds the half-cut depth (0x1011, 3) and the auto power-off (0x1009, 4); the id 0xFFFF
// answers the whole setting memory, kMemorySize bytes with byte i = i mod 256. Any other id answers no
// data. A command it cannot read ends soft mode with the data error.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace sim {

class SoftDevice {
 public:
  static constexpr size_t kMemorySize = 6000;
  static constexpr uint16_t kMemoryId = 0xFFFF;

  SoftDevice();
  void Start(int mode);
  void End() { mode_ = 0, held_.clear(), prepared_ = false; }
  int mode() const { return mode_; }
  // One byte in soft mode; false when the command cannot be read (soft mode has then ended).
  bool Push(uint8_t byte);
  // The answers not yet taken.
  std::vector<uint8_t> TakeAnswers();

 private:
  bool Command();
  void Answer(bool ack, uint16_t id, uint8_t status, const std::vector<uint8_t>& data);
  bool Fail();

  int mode_ = 0;
  bool prepared_ = false;
  std::vector<uint8_t> held_;
  std::map<uint16_t, std::vector<uint8_t>> settings_;
  std::vector<uint8_t> answers_;
};

}  // namespace sim
