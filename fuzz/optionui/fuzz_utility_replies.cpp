// The utility API's reading of the language monitor's replies over arbitrary bytes: a reply record with
// any received length, a result chunk with any count and room, and a result of any size delivered into
// a caller's buffer of any size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "optionui/utility/reply_reading.h"

namespace {

DWORD Take32(const uint8_t*& data, size_t& size) {
  DWORD v = 0;
  size_t n = size < 4 ? size : 4;
  std::memcpy(&v, data, n);
  data += n;
  size -= n;
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DWORD received = Take32(data, size) % 5000, room = Take32(data, size) % 70000;
  DWORD bufferSize = Take32(data, size) % 70000;
  LM_RESULT_CHUNK_REPLY chunk{};
  std::memcpy(&chunk, data, size < sizeof(chunk) ? size : sizeof(chunk));
  DWORD take = utility::ChunkBytes(chunk, received, room);
  if (take > LM_CHUNK_MAX || take > room || (take && take + 12 > received)) __builtin_trap();
  if (utility::ReceivedData(received, room) > sizeof(LM_REPLY::data)) __builtin_trap();

  DWORD resultSize = utility::BelievedSize(DWORD(size));
  if (resultSize == 0) return 0;  // callers never deliver an empty result
  std::vector<BYTE> result(data, data + resultSize);
  std::vector<BYTE> buffer(bufferSize + 1);
  DWORD given = bufferSize;
  SOFT_ERROR_INFO error;
  utility::DeliverResult(result.data(), resultSize, error, buffer.data(), &given);
  if (given > bufferSize) __builtin_trap();
  return 0;
}
