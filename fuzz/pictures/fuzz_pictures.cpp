// PBM and PNG readers on arbitrary bytes: a picture or a clear error, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "source_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::string error;
  auto pbm = orbell_print::ParsePbm(bytes, &error);
  if (pbm && pbm->bits.size() < static_cast<size_t>((pbm->width + 31) / 32 * 4) * pbm->height) __builtin_trap();
  orbell_print::ParsePng(bytes, &error);
  return 0;
}
