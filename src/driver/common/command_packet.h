// The printer's command frame: ESC '{' length command parameters checksum '}'.
#pragma once
#include <windows.h>

inline constexpr int kCommandPacketOverhead = 6;  // head of 4 bytes, tail of 2

// Writes the frame around command and its count parameter bytes into out, which holds
// count + kCommandPacketOverhead bytes. The length byte is count + 3; the checksum the low byte of the
// command plus every parameter byte. Returns the frame size.
int FrameCommandPacket(BYTE* out, BYTE command, const BYTE* params, int count);
