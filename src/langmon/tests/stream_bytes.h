// Print-stream pieces for the data path's tests: command packets, raster blocks and job headers built
// from their field values.
#pragma once
#include <windows.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "langmon/lm_model.h"

namespace lmtest {

using Bytes = std::vector<uint8_t>;

// ESC { n command params sum }, n counting the bytes after it.
inline Bytes Packet(uint8_t command, std::initializer_list<uint8_t> params) {
  Bytes p{0x1B, 0x7B, uint8_t(params.size() + 3), command};
  uint8_t sum = command;
  for (uint8_t b : params) {
    p.push_back(b);
    sum = uint8_t(sum + b);
  }
  p.push_back(sum);
  p.push_back(0x7D);
  return p;
}

// ESC . with `lines` lines of `dots` dots, every byte `fill`.
inline Bytes Raster(uint16_t dots, uint8_t lines, uint8_t fill = 0xFF) {
  Bytes b{0x1B, 0x2E, 0, 0, 0, lines, uint8_t(dots), uint8_t(dots >> 8)};
  b.insert(b.end(), size_t((dots + 7) / 8) * lines, fill);
  return b;
}

// The label start with its length in dots.
inline Bytes Label(uint32_t dots) {
  return Packet('L', {uint8_t(dots), uint8_t(dots >> 8), uint8_t(dots >> 16), uint8_t(dots >> 24)});
}

inline const Bytes kJobEnd{0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D};

inline Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A job header of the model's size: tape 24 mm at the model's resolution, one copy, no confirmations, no
// path blocks.
struct HeaderFields {
  uint16_t dpi = kModelA ? 300 : 360;
  uint16_t copies = 1;
  uint16_t paperCode = 263;
  uint32_t escapeFlags = 0;
  uint16_t pathBlockBytes = 0;
  uint8_t lengthFromData = 1;
  uint16_t labelLengthMm = 50;
  uint8_t preferences = 0, cut = 0, halfCut = 1, density = 10, speed = 1, mirror = 0;
};
inline Bytes JobHeader(const HeaderFields& f = {}) {
  Bytes h(kLmJobHeaderSize, 0);
  h[0] = 0x1B;
  h[1] = 0x7B;
  h[8] = 24;
  h[9] = uint8_t(f.dpi);
  h[10] = uint8_t(f.dpi >> 8);
  h[11] = uint8_t(f.copies);
  h[12] = uint8_t(f.copies >> 8);
  h[20] = uint8_t(f.labelLengthMm);
  h[21] = uint8_t(f.labelLengthMm >> 8);
  h[23] = uint8_t(f.paperCode);
  h[24] = uint8_t(f.paperCode >> 8);
  h[25] = f.lengthFromData;
  for (int i = 0; i < 4; ++i) h[26 + i] = uint8_t(f.escapeFlags >> (8 * i));
  h[30] = uint8_t(f.pathBlockBytes);
  h[31] = uint8_t(f.pathBlockBytes >> 8);
  h[2179] = f.speed;
  h[2180] = f.preferences;
  h[2181] = f.cut;
  h[2182] = f.halfCut;
  h[2183] = f.density;
  h[2184] = f.mirror;
  return h;
}

}  // namespace lmtest
