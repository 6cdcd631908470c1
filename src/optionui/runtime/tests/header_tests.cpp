/*
 * Pins down the byte layout of the protocol's headers and the checks a receiver makes on them.
 * Static assertions fix sizes and offsets at compile time. The tests build messages byte by byte,
 * without the structs, then spoil one property at a time and compare the error code. The same
 * broken reply gives different codes depending on the command it answers, while a broken request
 * gives one code throughout.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <vector>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_records.h"
#include "optionui/runtime/wire_checks.h"
#include "testkit/machine_test.h"

namespace {

// The wire layouts, as the other processes of the protocol lay them out.
static_assert(sizeof(OU_MSG_HEADER) == 824 && sizeof(OU_SERVER_REGISTER_RESPONSE) == 536);
// These structs cross process boundaries, so a changed member type or packing has to stop the
// build rather than shift fields at run time.
static_assert(sizeof(OU_SOCK_MSG_HEADER) == 12 && sizeof(OU_PIPE_CLINENT_INFO) == 144);
static_assert(offsetof(OU_MSG_HEADER, command) == 8 && offsetof(OU_MSG_HEADER, postFlag) == 16);
static_assert(offsetof(OU_MSG_HEADER, serverName) == 20 && offsetof(OU_MSG_HEADER, userName) == 150);
static_assert(offsetof(OU_MSG_HEADER, timeout) == 672 && offsetof(OU_MSG_HEADER, flags) == 676);
static_assert(offsetof(OU_MSG_HEADER, replyCapacity) == 680 && offsetof(OU_MSG_HEADER, procedureCode) == 684);
static_assert(offsetof(OU_MSG_HEADER, clientAddress) == 688 && offsetof(OU_MSG_HEADER, clientAddressLength) == 816);
// The end word fills the last four bytes: 820 + 4 = 824. The reply header does the same with 532 +
// 4 = 536.
static_assert(offsetof(OU_MSG_HEADER, endMagic) == 820);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, status) == 8 && offsetof(OU_SERVER_REGISTER_RESPONSE, name) == 12);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, endMagic) == 532);
static_assert(offsetof(OU_SOCK_MSG_HEADER, length) == 8);
static_assert(offsetof(OU_PIPE_CLINENT_INFO, address) == 8 && offsetof(OU_PIPE_CLINENT_INFO, addressLength) == 136);

class Headers : public testkit::MachineTest {};

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  // Writes the lowest byte first whatever the host's order: 824, which is 0x338, becomes 38 03 00
  // 00.
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A well-formed request: start word at 0, header size at 4, end word at 820. The size word stays
// 824 whatever the payload, which follows as zeros.
std::vector<uint8_t> ValidRequest(size_t payload = 0) {
  std::vector<uint8_t> b(824 + payload, 0);
  PutU32(b, 0, 0x9AC10500);
  PutU32(b, 4, 824);
  PutU32(b, 820, 0x9AC20500);
  return b;
}

// Same pattern as the request but with its own start and end words, so neither kind passes for the
// other.
std::vector<uint8_t> ValidReply(size_t payload = 0) {
  std::vector<uint8_t> b(536 + payload, 0);
  PutU32(b, 0, 0x9AC30500);
  PutU32(b, 4, 536);
  PutU32(b, 532, 0x9AC40500);
  return b;
}

TEST_F(Headers, InitSetsMagicWordsAndZeroesTheRest) {
  OU_MSG_HEADER request;
  // The 0xAA fill exposes any byte that the init call leaves unwritten, since the comparison
  // covers the full header.
  std::memset(&request, 0xAA, sizeof(request));
  CouInitMsgHeader(&request);
  std::vector<uint8_t> expected = ValidRequest();
  EXPECT_EQ(std::memcmp(&request, expected.data(), 824), 0);
  EXPECT_TRUE(CouCheckMsgHeader(&request));

  OU_SERVER_REGISTER_RESPONSE reply;
  std::memset(&reply, 0xAA, sizeof(reply));
  CouInitMsgResponseHeader(&reply);
  expected = ValidReply();
  EXPECT_EQ(std::memcmp(&reply, expected.data(), 536), 0);
  EXPECT_TRUE(CouCheckMsgResponseHeader(&reply));
}

TEST_F(Headers, CheckRefusesAWrongSizeWithBadHeader) {
  OU_MSG_HEADER request;
  CouInitMsgHeader(&request);
  request.size = 825;
  // Cleared first, so the code read below must have been set by the check.
  CouSetLastError(0);
  EXPECT_FALSE(CouCheckMsgHeader(&request));
  EXPECT_EQ(RtouGetLastError(), 12296u);

  OU_SERVER_REGISTER_RESPONSE reply;
  CouInitMsgResponseHeader(&reply);
  reply.endMagic = 0;
  CouSetLastError(0);
  EXPECT_FALSE(CouCheckMsgResponseHeader(&reply));
  EXPECT_EQ(RtouGetLastError(), 12296u);
}

TEST_F(Headers, ReplyCorruptionsGiveEachReceiverItsCode) {
  struct Case {
    const char* what;
    std::vector<uint8_t> reply;
    // The code expected for the same reply when it answers each of the four commands; 0 means the
    // reply is accepted.
    DWORD message, registration, unregistration, serverProc;
  };
  auto withU32 = [](size_t at, uint32_t v) {
    std::vector<uint8_t> b = ValidReply();
    PutU32(b, at, v);
    return b;
  };
  // One byte short, which cuts into the end word at 532.
  std::vector<uint8_t> shortReply = ValidReply();
  shortReply.pop_back();
  // Extra bytes after the header are fine for a message and for unregistering, but registration
  // and server proc replies must be exactly 536 bytes, so they answer 12293. Damage to the header
  // itself gives 12296, 12293, 12295 and 12293 in column order.
  const Case cases[] = {
      {"intact", ValidReply(), 0, 0, 0, 0},
      {"with payload", ValidReply(100), 0, 12293, 0, 12293},
      {"end magic", withU32(532, 0x9AC40501), 12296, 12293, 12295, 12293},
      {"magic", withU32(0, 0x9AC10500), 12296, 12293, 12295, 12293},
      {"size 537", withU32(4, 537), 12296, 12293, 12295, 12293},
      {"size 0", withU32(4, 0), 12296, 12293, 12295, 12293},
      {"535 bytes", shortReply, 12296, 12293, 12295, 12293},
      {"empty", {}, 12296, 12293, 12295, 12293},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ou::wire::ReplyFault(c.reply, OU_MSG_CMD_MESSAGE), c.message) << c.what;
    EXPECT_EQ(ou::wire::ReplyFault(c.reply, OU_MSG_CMD_REGISTER), c.registration) << c.what;
    EXPECT_EQ(ou::wire::ReplyFault(c.reply, OU_MSG_CMD_UNREGISTER), c.unregistration) << c.what;
    EXPECT_EQ(ou::wire::ReplyFault(c.reply, OU_MSG_CMD_SERVER_PROC), c.serverProc) << c.what;
  }
}

TEST_F(Headers, RequestCorruptionsAreBadHeaders) {
  struct Case {
    const char* what;
    std::vector<uint8_t> request;
    DWORD code;
  };
  auto withU32 = [](size_t at, uint32_t v) {
    std::vector<uint8_t> b = ValidRequest();
    PutU32(b, at, v);
    return b;
  };
  std::vector<uint8_t> shortRequest = ValidRequest();
  shortRequest.pop_back();
  // A bare header and one followed by 4096 bytes both pass. The start word of a reply is refused
  // here, as is a header with one byte missing.
  const Case cases[] = {
      {"exactly a header", ValidRequest(), 0},
      {"largest request", ValidRequest(4096), 0},
      {"size 825", withU32(4, 825), 12296},
      {"end magic", withU32(820, 0), 12296},
      {"magic", withU32(0, 0x9AC30500), 12296},
      {"823 bytes", shortRequest, 12296},
      {"empty", {}, 12296},
  };
  for (const Case& c : cases) EXPECT_EQ(ou::wire::RequestFault(c.request), c.code) << c.what;
}

TEST_F(Headers, FrameHeaderNeedsMagicSizeAndALengthWithinTheLimit) {
  // The limit is inclusive: 4920, which is 824 + 4096, passes and 4921 fails. A length of 0 is
  // refused too, so a frame has to carry something.
  struct Case {
    uint32_t magic, headerSize, length;
    bool valid;
  } cases[] = {
      {0x12345C5C, 12, 1, true},  {0x12345C5C, 12, 4920, true}, {0x12345C5C, 12, 4921, false},
      {0x12345C5C, 12, 0, false}, {0x12345C5D, 12, 10, false},  {0x12345C5C, 13, 10, false},
  };
  for (const Case& c : cases) {
    // The frame header is three words: the magic, the header's own size of 12, and the length of
    // what follows.
    std::vector<uint8_t> h(12);
    PutU32(h, 0, c.magic);
    PutU32(h, 4, c.headerSize);
    PutU32(h, 8, c.length);
    EXPECT_EQ(ou::wire::FrameHeaderValid(h, 4920), c.valid) << c.magic << " " << c.headerSize << " " << c.length;
  }
  // One byte less than a frame header, so the length word at offset 8 is incomplete.
  std::vector<uint8_t> eleven(11, 0);
  EXPECT_FALSE(ou::wire::FrameHeaderValid(eleven, 4920));
}

}  // namespace
