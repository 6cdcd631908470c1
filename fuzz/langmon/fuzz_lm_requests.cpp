// A request record comes from any client of the port's server, local or on another computer, in any
// length. Whatever its bytes, the copy the operations work on is the bytes that came on a zeroed
// 2072-byte record, with the identity texts of its code's layout ended inside their fields; the blocks
// the error-log and tape-width codes take from it end inside theirs; and an upload part is taken only
// when it lies inside its field and inside what came. The record is an allocation of exactly its length,
// so a read past what came is caught too.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/lm_records.h"
#include "langmon/request_codes.h"
#include "langmon/request_soft_mode.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

// Where the copy forces a terminator for its code: the last character of each identity text.
std::vector<size_t> Terminators(DWORD code) {
  constexpr size_t kLast = (LM_NAME_CHARS - 1) * sizeof(WCHAR);
  if (code == LMREQ_GET_TAPE_WIDTH_API || code == LMREQ_SAVE_USER_CHOICE)
    return {offsetof(LM_NAMED_REQUEST, computerName) + kLast, offsetof(LM_NAMED_REQUEST, userName) + kLast};
  if (code == LMREQ_SOFT_PUT_DATA) return {};
  return {offsetof(LM_REQUEST, computerName) + kLast, offsetof(LM_REQUEST, userName) + kLast};
}

bool IsTerminator(const std::vector<size_t>& at, size_t i) {
  for (size_t t : at)
    if (i == t || i == t + 1) return true;
  return false;
}

// A block's path: the bytes of the copy, its last character forced to 0.
void RequirePath(const WCHAR* path, const BYTE* from) {
  Require(path[kLmPathChars - 1] == 0);
  Require(std::memcmp(path, from, (kLmPathChars - 1) * sizeof(WCHAR)) == 0);
}

void CheckBlocks(const RequestCopy& copy) {
  DWORD code = copy.plain.code;
  if (code == LMREQ_GET_TAPE_WIDTH_API) {
    RequestBlocks blocks = TapeWidthApiBlocks(copy.named);
    RequirePath(blocks.tapeRecordPath, copy.named.data.tapeWidth.recordPath);
    RequirePath(blocks.errorLog.path, copy.named.data.tapeWidth.errorLog + offsetof(LM_ERROR_LOG_BLOCK, path));
    Require(std::memcmp(&blocks.errorLog.showMessages, copy.named.data.tapeWidth.errorLog, sizeof(DWORD)) == 0);
  } else if (code == LMREQ_TAPE_FEED_API || code == LMREQ_TAPE_FEED2_API) {
    const BYTE* block = copy.plain.data + (code == LMREQ_TAPE_FEED2_API ? offsetof(LM_FEED_OPTIONS, errorLog) : 0);
    RequestBlocks blocks = FeedApiBlocks(copy.plain);
    RequirePath(blocks.errorLog.path, block + offsetof(LM_ERROR_LOG_BLOCK, path));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  // The record's length from the first two bytes (up to three records' worth), its bytes the rest of
  // the input over and over, so that long records come as readily as short ones.
  const size_t length = (data[0] | size_t(data[1]) << 8) % (3 * sizeof(LM_REQUEST) + 1);
  std::vector<uint8_t> record(length);
  for (size_t i = 0; i < length && size > 2; ++i) record[i] = data[2 + i % (size - 2)];
  auto* copy = new RequestCopy;
  std::memset(copy, 0xA5, sizeof *copy);  // whatever the record held before
  CopyRequest(record.data(), static_cast<DWORD>(length), copy);
  const size_t came = std::min(length, sizeof copy->bytes);
  std::vector<size_t> terminators = Terminators(copy->plain.code);
  for (size_t i = 0; i < sizeof copy->bytes; ++i) {
    if (IsTerminator(terminators, i))
      Require(copy->bytes[i] == 0);
    else
      Require(copy->bytes[i] == (i < came ? record[i] : 0));
  }
  CheckBlocks(*copy);
  if (UploadPartFits(copy->upload, static_cast<DWORD>(length))) {
    Require(copy->upload.length <= sizeof copy->upload.data);
    Require(offsetof(LM_UPLOAD_REQUEST, data) + copy->upload.length <= length);
  }
  delete copy;
  return 0;
}
