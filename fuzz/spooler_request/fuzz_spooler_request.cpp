// Arbitrary bytes as a request to the spooler service: either refused, or a request whose encoding is
// exactly the bytes that arrived; never a read past them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "spool/spooler_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> bytes(data, size);
  auto request = winplat::spool::wire::decode_request(bytes);
  if (!request) return 0;
  auto encoded = winplat::spool::wire::encode_request(*request);
  const auto& again = encoded.bytes();
  if (again.size() != size || !std::equal(again.begin(), again.end(), bytes.begin())) __builtin_trap();
  return 0;
}
