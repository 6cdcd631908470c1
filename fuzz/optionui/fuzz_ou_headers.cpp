// Received requests and replies are outside input: whatever their bytes and length, each receiver's
// check reads only inside them and accepts exactly what an intact header allows.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "optionui/runtime/ou_errors.h"
#include "optionui/runtime/ou_records.h"
#include "optionui/runtime/wire_checks.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

void Put(uint8_t* b, size_t size, size_t at, uint32_t v) {
  if (at + 4 <= size) std::memcpy(b + at, &v, 4);
}

// Most random inputs fail at the first magic word; the low bits of the first byte stamp the words of
// one header or the other, so the checks past them get exercised too.
void Stamp(uint8_t* b, size_t size) {
  if (size == 0) return;
  uint8_t choice = b[0];
  if (choice & 1) {
    Put(b, size, 0, OU_MSG_MAGIC);
    if (choice & 4) Put(b, size, 4, 824);
    if (choice & 8) Put(b, size, 820, OU_MSG_END_MAGIC);
  } else if (choice & 2) {
    Put(b, size, 0, OU_RESPONSE_MAGIC);
    if (choice & 4) Put(b, size, 4, 536);
    if (choice & 8) Put(b, size, 532, OU_RESPONSE_END_MAGIC);
  }
}

uint32_t U32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

bool IntactRequest(std::span<const uint8_t> b) {
  return b.size() >= 824 && U32(&b[0]) == OU_MSG_MAGIC && U32(&b[4]) == 824 && U32(&b[820]) == OU_MSG_END_MAGIC;
}

bool IntactReply(std::span<const uint8_t> b) {
  return b.size() >= 536 && U32(&b[0]) == OU_RESPONSE_MAGIC && U32(&b[4]) == 536 &&
         U32(&b[532]) == OU_RESPONSE_END_MAGIC;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Copy to an exact-size heap block so any read past the end is caught.
  auto* copy = new uint8_t[size ? size : 1];
  if (size) std::memcpy(copy, data, size);
  Stamp(copy, size);
  std::span<const uint8_t> bytes(copy, size);

  DWORD request = ou::wire::RequestFault(bytes);
  Require(request == 0 || request == OU_ERR_BAD_HEADER);
  Require((request == 0) == IntactRequest(bytes));

  bool reply = IntactReply(bytes);
  Require((ou::wire::ReplyFault(bytes, OU_MSG_CMD_MESSAGE) == 0) == reply);
  Require((ou::wire::ReplyFault(bytes, OU_MSG_CMD_UNREGISTER) == 0) == reply);
  bool exact = reply && size == 536;
  Require((ou::wire::ReplyFault(bytes, OU_MSG_CMD_REGISTER) == 0) == exact);
  Require((ou::wire::ReplyFault(bytes, OU_MSG_CMD_SERVER_PROC) == 0) == exact);
  if (!reply) {
    Require(ou::wire::ReplyFault(bytes, OU_MSG_CMD_MESSAGE) == OU_ERR_BAD_HEADER);
    Require(ou::wire::ReplyFault(bytes, OU_MSG_CMD_UNREGISTER) == OU_ERR_UNREGISTER);
  }
  if (!exact) Require(ou::wire::ReplyFault(bytes, OU_MSG_CMD_REGISTER) == OU_ERR_SHORT_READ);
  delete[] copy;
  return 0;
}
