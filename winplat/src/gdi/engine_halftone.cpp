#include "gdi/engine_halftone.h"

namespace winplat::engine {
namespace {

constexpr BYTE kBayer8[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

}  // namespace

bool HalftoneWhite(unsigned grey, LONG x, LONG y, POINTL org) {
  unsigned level = (grey * 64 + 127) / 255;
  return kBayer8[(y - org.y) & 7][(x - org.x) & 7] < level;
}

}  // namespace winplat::engine
