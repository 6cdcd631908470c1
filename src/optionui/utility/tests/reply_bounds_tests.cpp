// Refused requests, buffers larger than any reply, the soft run's chunks, a server that lies about its
// lengths, the way to the server by the published server name, and printers without a server.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "optionui/utility/utility_api.h"
#include "testkit/spool.h"
#include "utility_fixture.h"

namespace utilitytest {
namespace {

// The bytes run 3, 10, 17 and so on. As 7 is odd, all 256 values come before one repeats, so data
// shifted by less than 256 bytes does not match.
std::vector<BYTE> Pattern(size_t n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = BYTE(i * 7 + 3);
  return v;
}

SOFT_ERROR_INFO Block(DWORD code, DWORD system) {
  SOFT_ERROR_INFO e{};
  e.errorCode = code;
  e.systemError = system;
  return e;
}

// Compares the whole block, so the fields that Block leaves zero must be zero in the other one
// too.
bool Same(const SOFT_ERROR_INFO& a, const SOFT_ERROR_INFO& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(UtilityTest, RefusedRequestsLeaveThePrefilledOutputs) {
  StartMonitor("refuse");
  BYTE status[8] = {};
  EXPECT_EQ(GetKXStatusW(kPrinter, status), 1) << "the exchange succeeded";
  EXPECT_EQ(std::vector<BYTE>(status, status + 8), std::vector<BYTE>(8, 0xFF));

  std::vector<BYTE> tape(100, 0);
  EXPECT_EQ(GetTapeWidth2W(kPrinter, tape.data(), 100), 0);
  EXPECT_EQ(tape, std::vector<BYTE>(100, 0xFF));

  DWORD value = 0;
  EXPECT_EQ(CheckConnectW(kPrinter, &value), 1) << "whatever the status";
  // The one output that does take the refused reply's data.
  EXPECT_EQ(value, 0x77777777u);

  SOFT_ERROR_INFO error{};
  EXPECT_EQ(SoftStart2W(kPrinter, 1, &error), 0);
  EXPECT_TRUE(Same(error, Block(31, 5))) << "the monitor's error block";
  auto requests = Requests();
  // One request each for status, tape, connection and start, and a fifth that SoftStart2 adds to
  // fetch the error block.
  ASSERT_EQ(requests.size(), 5u);
  EXPECT_EQ(U32At(requests[3], 0), LMREQ_SOFT_START2);
  EXPECT_EQ(U32At(requests[4], 0), LMREQ_SOFT_GET_ERROR);
}

TEST_F(UtilityTest, ALargeBufferGetsTheWholeReplyAndZeroes) {
  StartMonitor();
  // 0xCC is neither the 0xFF prefill nor zero, so bytes the call did not touch would show.
  std::vector<BYTE> buffer(2000, 0xCC);
  EXPECT_EQ(GetTapeWidth2W(kPrinter, buffer.data(), 2000), 1);
  for (size_t i = 0; i < 1032; ++i) ASSERT_EQ(buffer[i], TapeByte(i)) << i;
  EXPECT_EQ(std::vector<BYTE>(buffer.begin() + 1032, buffer.end()), std::vector<BYTE>(968, 0));
}

TEST_F(UtilityTest, NullOutputsSendNothing) {
  StartMonitor();
  EXPECT_EQ(CheckConnectW(kPrinter, nullptr), 0);
  EXPECT_EQ(GetKXStatusA(kPrinterA, nullptr), 0);
  EXPECT_EQ(GetTapeWidth2W(kPrinter, nullptr, 10), 0);
  // Here the missing output is the file handle; null data with length 0 would be accepted.
  EXPECT_EQ(SoftSetDataW(kPrinter, nullptr, 0, nullptr, 0), 0);
  EXPECT_EQ(CheckConnectW(u"", nullptr), 0);
  EXPECT_EQ(SoftStartA(nullptr), 0);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(UtilityTest, SoftDataGoesInNumberedChunksAndComesBack) {
  StartMonitor();
  const std::vector<BYTE> data = Pattern(5000);
  std::vector<BYTE> result(6000, 0xEE);
  DWORD size = 6000;
  // Starts nonzero so that a block left unwritten cannot pass for the result's head.
  SOFT_ERROR_INFO error = Block(1, 1);
  ASSERT_EQ(SoftSetData2W(kPrinter, data.data(), 5000, 1, result.data(), &size, &error), 1);
  EXPECT_TRUE(Same(error, Block(7, 9))) << "the result's head";
  // The result has 5032 bytes; 32 go to the error block, and the size drops from 6000 to the 5000
  // that remain.
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(std::vector<BYTE>(result.begin(), result.begin() + 5000), data);
  EXPECT_EQ(result[5000], 0xEE);

  auto requests = Requests();
  // Guards the indexing below, which reaches the sixth request.
  ASSERT_GE(requests.size(), 6u);
  const DWORD lengths[] = {1024, 1024, 1024, 1024, 936};
  std::vector<BYTE> sent;
  for (DWORD i = 0; i < 5; ++i) {
    EXPECT_EQ(U32At(requests[i], 0), LMREQ_SOFT_PUT_DATA);
    EXPECT_EQ(U32At(requests[i], 4), i + 1) << "sequence";
    EXPECT_EQ(U32At(requests[i], 8), lengths[i]);
    // A chunk's data starts at 12, after the code, the sequence number and the length.
    sent.insert(sent.end(), requests[i].begin() + 12, requests[i].begin() + 12 + lengths[i]);
  }
  std::vector<BYTE> staged(32, 0);
  staged.insert(staged.end(), data.begin(), data.end());
  EXPECT_EQ(sent, staged) << "32 zero bytes, then the data";
  EXPECT_EQ(U32At(requests[5], 0), LMREQ_SOFT_RUN2);
  EXPECT_EQ(U32At(requests[5], 4), 1u);
  // 5032 bytes of result come in 1024 x 4 + 936.
  ASSERT_EQ(requests.size(), 11u);
  for (size_t i = 6; i < 11; ++i) EXPECT_EQ(U32At(requests[i], 0), LMREQ_SOFT_GET_RESULT);
}

TEST_F(UtilityTest, SoftDataToAFileWritesTheWholeResult) {
  StartMonitor();
  const std::vector<BYTE> data = Pattern(100);  // the caller's own 32-byte head, then 68 bytes
  std::filesystem::path out = host(u"C:\\result.bin");
  HANDLE file = CreateFileW(u"C:\\result.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(SoftSetDataW(kPrinter, data.data(), 100, file, 1), 1);
  // The file was opened without sharing, so it is closed before it is read back.
  CloseHandle(file);
  std::ifstream in(out, std::ios::binary);
  std::vector<BYTE> written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<BYTE> expected(kResultHead, kResultHead + 32);
  expected.insert(expected.end(), data.begin() + 32, data.end());
  EXPECT_EQ(written, expected);
  auto requests = Requests();
  // 100 bytes fit in one chunk each way: one upload, one run, one fetch.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(U32At(requests[0], 8), 100u) << "uploaded as given";
  EXPECT_EQ(U32At(requests[1], 0), LMREQ_SOFT_RUN);
  EXPECT_EQ(U32At(requests[2], 0), LMREQ_SOFT_GET_RESULT);
}

TEST_F(UtilityTest, ALyingServerIsHeldToWhatArrived) {
  StartMonitor("liar");
  const std::vector<BYTE> data = Pattern(10);
  // Larger than the 65540 bytes a result is held to, so the limit seen is not the caller's buffer.
  std::vector<BYTE> result(70000, 0xEE);
  DWORD size = 70000;
  SOFT_ERROR_INFO error{};
  ASSERT_EQ(SoftSetData2W(kPrinter, data.data(), 10, 1, result.data(), &size, &error), 1);
  // The announced size is held at 65540; each chunk gives the 100 bytes that came, not the 5000 claimed.
  EXPECT_EQ(size, 65540u - 32);
  for (size_t i = 0; i < size; ++i) ASSERT_EQ(result[i], 0xAB) << i;
  EXPECT_EQ(result[size], 0xEE);
  SOFT_ERROR_INFO head;
  std::memset(&head, 0xAB, sizeof(head));
  // The first 32 bytes of the first chunk became the error block, so it is 0xAB throughout.
  EXPECT_TRUE(Same(error, head));
  // One upload, one run and the fetches rounded up: 65540 bytes at 100 each take 656, the last
  // giving only 40, so 658 in all.
  EXPECT_EQ(Requests().size(), 1u + 1 + (65540 + kLiarChunk - 1) / kLiarChunk);
}

// The computer's own name in another case must still be taken as local and use the pipe, while a
// network address goes over TCP.
TEST_F(UtilityTest, TheServerNameChoosesThePipeOrTheNetwork) {
  StartMonitor();
  WCHAR computer[64] = {};
  DWORD n = 64;
  ASSERT_TRUE(GetComputerNameW(computer, &n));
  std::u16string lower(computer);
  for (auto& c : lower) c = (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
  // A name without capitals would equal its lowered form, and the case comparison would go
  // untested.
  ASSERT_NE(lower, std::u16string(computer)) << "the test needs a name with capitals";
  DWORD value = 0;
  SetServerName(lower);
  EXPECT_EQ(CheckConnectW(kPrinter, &value), 1);
  SetServerName(u"127.0.0.1");  // as a printer shared from another computer publishes it
  EXPECT_EQ(CheckConnectW(kPrinter, &value), 1);
  EXPECT_EQ(value, 2u);
  EXPECT_EQ(Transports(), (std::vector<std::string>{"pipe", "tcp"}));
}

TEST_F(UtilityTest, ASessionNameThatDoesNotEndIsNoServer) {
  StartMonitor();
  std::vector<BYTE> name = Bytes(kSessionName);
  // Bytes ends its text with a two-byte zero, which these two calls remove; the resize then fills
  // up to 520 bytes with 'A', so no terminator is left.
  name.pop_back();
  name.pop_back();  // no terminator
  name.resize(520, 'A');
  SetSessionName(name);
  // Starts at 7 so that the 0 below shows the call cleared it.
  DWORD value = 7;
  EXPECT_EQ(CheckConnectW(kPrinter, &value), 0);
  EXPECT_EQ(value, 0u);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(UtilityTest, WithoutAServerAnEmptyJobTriesToWakeTheMonitor) {
  SetSessionName(Bytes(u""));
  SOFT_ERROR_INFO error{};
  EXPECT_EQ(SoftStart2W(kPrinter, 1, &error), 0);
  EXPECT_TRUE(Same(error, Block(SOFT_ERROR_UNREACHABLE, 0)));
  // No spooler service despools it, so the job stays and the call gives up.
  EXPECT_EQ(testkit::list_jobs(kPrinter).size(), 1u);
}

}  // namespace
}  // namespace utilitytest
