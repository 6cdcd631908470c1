// A picture to print, read from a PNG or PBM file into a device-independent bitmap as an application
// would hand it to StretchDIBits.
#pragma once
#include <windows.h>
#include <wingdi.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orbell_print {

struct SourcePicture {
  // BITMAPINFOHEADER followed by the colour table (two entries for 1 bpp); top-down (negative height).
  std::vector<uint8_t> info;
  std::vector<uint8_t> bits;  // rows padded to 32 bits
  int width = 0;
  int height = 0;
  const BITMAPINFO* bitmapInfo() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// PNG (any colour type, as 24-bit) or PBM (P1/P4, as 1-bit). nullopt with `error` for a missing,
// unreadable or malformed file.
std::optional<SourcePicture> LoadPicture(const std::string& path, std::string* error);

// Parsers over bytes already read (also what the fuzz targets drive).
std::optional<SourcePicture> ParsePbm(const std::vector<uint8_t>& data, std::string* error);
std::optional<SourcePicture> ParsePng(const std::vector<uint8_t>& data, std::string* error);

}  // namespace orbell_print
