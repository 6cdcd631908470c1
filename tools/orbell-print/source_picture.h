// A picture to print, read from a PNG or PBM file into a device-independent bitmap as an application
// would hand it to StretchDIBits: black-and-white pictures as 1 bit per pixel, grey ones as 8, colour
// as 24, so a picture that needs no halftoning gets none.
#pragma once
#include <windows.h>
#include <wingdi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbell_print {

struct SourcePicture {
  // BITMAPINFOHEADER followed by the colour table (2 entries for 1 bpp, 256 greys for 8 bpp);
  // top-down (negative height).
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;  // rows padded to 32 bits
  int width = 0;
  int height = 0;
  // The picture's physical resolution in pixels per inch (a PNG's pHYs chunk); 0 when it has none.
  double dpiX = 0, dpiY = 0;
  const BITMAPINFO* bitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
  int bitsPerPixel() const { return bitmapInfo()->bmiHeader.biBitCount; }
};

// PNG (1-bit grey as 1 bpp, other grey as 8 bpp, colour as 24 bpp; transparency on white tape) or
// PBM (P1/P4, as 1 bpp). nullopt with `error` for a missing, unreadable or malformed file.
std::optional<SourcePicture> LoadPicture(const std::string& path, std::string* error);

// Parsers over bytes already read (also what the fuzz targets drive).
std::optional<SourcePicture> ParsePbm(const std::vector<uint8_t>& data, std::string* error);
std::optional<SourcePicture> ParsePng(const std::vector<uint8_t>& data, std::string* error);

// An empty top-down DIB of that size and depth (1, 8 or 24) with its colour table; 1 bpp: 1 is black.
SourcePicture BlankPicture(int width, int height, int bpp);
int DibRowBytes(int width, int bpp);

}  // namespace orbell_print
