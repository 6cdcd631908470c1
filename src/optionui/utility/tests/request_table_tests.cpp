// Each export against the serving stand-in: the request bytes it sent at their offsets, its result and
// what it wrote out.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "optionui/utility/utility_api.h"
#include "utility_fixture.h"

namespace utilitytest {
namespace {

// Bytes expected at an offset of the request.
struct Field {
  size_t at;
  std::vector<BYTE> bytes;
};

// Lowest byte first, as the number lies in a request: 0x01020304 gives 04 03 02 01.
std::vector<BYTE> Le32(DWORD v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
std::vector<BYTE> Filled(size_t n, BYTE b) { return std::vector<BYTE>(n, b); }
// Values wrap past 0xFF, since each is cut to a byte.
std::vector<BYTE> Counting(size_t n, BYTE from) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = BYTE(from + i);
  return v;
}

// A DEVMODE of either form with the private part: 0x01020304 at private 152, 0x0A0B0C0D at 156.
template <class Public>
std::vector<BYTE> Devmode(WORD size, WORD extra) {
  // The buffer has 160 private bytes whatever `size` and `extra` announce, so a case can announce
  // a wrong size without changing the contents.
  std::vector<BYTE> dm(sizeof(Public) + 160, 0);
  auto* pub = reinterpret_cast<Public*>(dm.data());
  pub->dmSize = size;
  pub->dmDriverExtra = extra;
  std::memcpy(dm.data() + sizeof(Public) + 152, Le32(0x01020304).data(), 4);
  std::memcpy(dm.data() + sizeof(Public) + 156, Le32(0x0A0B0C0D).data(), 4);
  return dm;
}

const std::vector<BYTE> kLog = Counting(LM_ERROR_LOG_BYTES, 0x40);
const std::vector<BYTE> kPath = Filled(LM_RECORD_PATH_BYTES, 0x5A);
// 220 and 156 are the full sizes of the wide and the narrow DEVMODE. The private part must
// announce at least 160 bytes, because the second value read from it ends there.
const std::vector<BYTE> kDmW = Devmode<DEVMODEW>(220, 160);
const std::vector<BYTE> kDmA = Devmode<DEVMODEA>(156, 200);
// The pointer is into the vector's own bytes. A temporary passed here lives until the end of the
// call expression, which is long enough for the export to read it.
const auto* DmW(const std::vector<BYTE>& v) { return reinterpret_cast<const DEVMODEW*>(v.data()); }
const auto* DmA(const std::vector<BYTE>& v) { return reinterpret_cast<const DEVMODEA*>(v.data()); }

enum class Who { kNone, kAt8, kAt4 };  // no identity; computer at 8 and user at 520; at 4 and 516

struct Case {
  const char* name;
  // The callback sizes or fills `out` itself before it passes the pointer on.
  std::function<int(std::vector<BYTE>& out)> call;  // `out` is the export's output
  int result;
  // Empty means that the output is not compared.
  std::vector<BYTE> out;
  DWORD code;
  // Not compared for kAt4, where offset 4 belongs to the computer name.
  DWORD value;
  Who who;
  // Further bytes to check, such as the blocks behind the names.
  std::vector<Field> fields;
};

std::vector<BYTE> TapeBlock(size_t n) {
  std::vector<BYTE> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = TapeByte(i);
  return v;
}

// The entries copy the vectors above when the program starts, so those must stay defined before
// the table. The TapeFeed2 cases also pin the fallback: with no DEVMODE, a wide one announcing 156
// bytes, or a private part of 159, the plain feed code is sent and no DEVMODE values.
const Case kCases[] = {
    {"CheckConnectW",
     [](auto& o) {
       o.resize(4);
       return CheckConnectW(kPrinter, reinterpret_cast<DWORD*>(o.data()));
     },
     1,
     Le32(2),
     LMREQ_CHECK_CONNECT,
     0,
     Who::kNone,
     {}},
    {"CheckConnectA",
     [](auto& o) {
       o.resize(4);
       return CheckConnectA(kPrinterA, reinterpret_cast<DWORD*>(o.data()));
     },
     1,
     Le32(2),
     LMREQ_CHECK_CONNECT,
     0,
     Who::kNone,
     {}},
    {"GetKXStatusW",
     [](auto& o) {
       o.resize(8);
       return GetKXStatusW(kPrinter, o.data());
     },
     1,
     Counting(8, 0x11),
     LMREQ_GET_STATUS,
     0,
     Who::kNone,
     {}},
    {"GetTapeWidth2W",
     [](auto& o) {
       o.resize(80);
       // The reply carries 1032 bytes; only the first 80 may be written.
       return GetTapeWidth2W(kPrinter, o.data(), 80);
     },
     1,
     TapeBlock(80),
     LMREQ_GET_TAPE_WIDTH2,
     0,
     Who::kAt8,
     {}},
    {"GetTapeWidth3A",
     [](auto& o) {
       o.resize(24);
       return GetTapeWidth3A(kPrinterA, o.data(), 24, 2);
     },
     1,
     TapeBlock(24),
     LMREQ_GET_TAPE_WIDTH3,
     2,
     Who::kAt8,
     {}},
    {"GetTapeWidthW",
     [](auto& o) {
       o.resize(12);
       // This export takes no size and fills exactly 12 bytes.
       return GetTapeWidthW(kPrinter, o.data());
     },
     1,
     Counting(12, 0x21),
     LMREQ_GET_TAPE_WIDTH,
     0,
     Who::kAt8,
     {}},
    {"GetTapeWidthAPIW",
     [](auto& o) {
       o.resize(80);
       // The two blocks follow the names: the path at 1028, right after the user name's 512 bytes
       // from 516, and the log 520 bytes later at 1548.
       return GetTapeWidthAPIW(kPrinter, o.data(), 80, kPath.data(), kLog.data());
     },
     1,
     TapeBlock(80),
     LMREQ_GET_TAPE_WIDTH_API,
     0,
     Who::kAt4,
     {{1028, kPath}, {1548, kLog}}},
    {"GetTapeWidthAPIA no blocks",
     [](auto& o) {
       o.resize(80);
       // Null blocks must leave zeroes from 1028 to the end of the 2072-byte request, which is
       // 1044 bytes.
       return GetTapeWidthAPIA(kPrinterA, o.data(), 80, nullptr, nullptr);
     },
     1,
     TapeBlock(80),
     LMREQ_GET_TAPE_WIDTH_API,
     0,
     Who::kAt4,
     {{1028, Filled(1044, 0)}}},
    {"TapeFeedW",
     [](auto&) { return TapeFeedW(kPrinter, 1); },
     1,
     {},
     LMREQ_TAPE_FEED,
     1,
     Who::kAt8,
     {{1032, Filled(1040, 0)}}},
    {"TapeFeedAPIA",
     [](auto&) { return TapeFeedAPIA(kPrinterA, 0, kLog.data()); },
     1,
     {},
     LMREQ_TAPE_FEED_API,
     0,
     Who::kAt8,
     {{1032, kLog}}},
    {"TapeFeed2W",
     [](auto&) { return TapeFeed2W(kPrinter, 1, DmW(kDmW)); },
     1,
     {},
     LMREQ_TAPE_FEED2,
     1,
     Who::kAt8,
     {{1032, {4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}}, {1040, Filled(1032, 0)}}},
    {"TapeFeed2APIA",
     [](auto&) { return TapeFeed2APIA(kPrinterA, 0, DmA(kDmA), kLog.data()); },
     1,
     {},
     LMREQ_TAPE_FEED2_API,
     0,
     Who::kAt8,
     {{1032, {4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A}}, {1040, kLog}}},
    {"TapeFeed2W without DEVMODE",
     [](auto&) { return TapeFeed2W(kPrinter, 0, nullptr); },
     1,
     {},
     LMREQ_TAPE_FEED,
     0,
     Who::kAt8,
     {{1032, Filled(8, 0)}}},
    {"TapeFeed2W DEVMODEA size",
     [](auto&) { return TapeFeed2W(kPrinter, 1, DmW(Devmode<DEVMODEW>(156, 160))); },
     1,
     {},
     LMREQ_TAPE_FEED,
     1,
     Who::kAt8,
     {{1032, Filled(8, 0)}}},
    {"TapeFeed2APIW short private part",
     [](auto&) { return TapeFeed2APIW(kPrinter, 1, DmW(Devmode<DEVMODEW>(220, 159)), kLog.data()); },
     1,
     {},
     LMREQ_TAPE_FEED_API,
     1,
     Who::kAt8,
     {{1032, kLog}}},
    {"SoftStartW", [](auto&) { return SoftStartW(kPrinter); }, 1, {}, LMREQ_SOFT_START, 0, Who::kNone, {}},
    {"SoftStart2A",
     [](auto& o) {
       // 0xEE must survive, as a successful start does not write the error block.
       o.assign(32, 0xEE);
       return SoftStart2A(kPrinterA, 2, reinterpret_cast<SOFT_ERROR_INFO*>(o.data()));
     },
     1,
     Filled(32, 0xEE),
     LMREQ_SOFT_START2,
     2,
     Who::kNone,
     {}},
    {"SoftEndW", [](auto&) { return SoftEndW(kPrinter); }, 1, {}, LMREQ_SOFT_END, 0, Who::kNone, {}},
    {"SoftEnd2A",
     [](auto& o) {
       // Likewise, a successful end leaves the error code as it was.
       o.assign(4, 0xEE);
       return SoftEnd2A(kPrinterA, reinterpret_cast<DWORD*>(o.data()));
     },
     1,
     Filled(4, 0xEE),
     LMREQ_SOFT_END,
     0,
     Who::kNone,
     {}},
};

// `at + n` must lie within `v`; nothing here checks it.
std::vector<BYTE> Slice(const std::vector<BYTE>& v, size_t at, size_t n) {
  return {v.begin() + long(at), v.begin() + long(at + n)};
}

// Checks where the names lie in a request. Each name field is 512 bytes, so kAt8 covers 8 to 1032
// and kAt4 covers 4 to 1028.
void ExpectIdentity(const std::vector<BYTE>& q, Who who) {
  std::vector<BYTE> user = Bytes(UserName());
  // The name is padded to the whole field, so leftover bytes after its terminator would fail the
  // comparison.
  user.resize(512, 0);
  size_t computerAt = who == Who::kAt4 ? 4 : 8, userAt = who == Who::kAt4 ? 516 : 520;
  if (who == Who::kNone) {
    // 1024 bytes from 8 cover both name fields at once.
    EXPECT_EQ(Slice(q, 8, 1024), Filled(1024, 0)) << "no names";
    return;
  }
  EXPECT_EQ(Slice(q, computerAt, 512), Filled(512, 0)) << "a local printer's request has no computer name";
  EXPECT_EQ(Slice(q, userAt, 512), user);
}

TEST_F(UtilityTest, EachExportSendsItsRequestAndReadsItsReply) {
  StartMonitor();
  size_t seen = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> out;
    EXPECT_EQ(c.call(out), c.result);
    if (!c.out.empty()) {
      EXPECT_EQ(out, c.out);
    }
    auto requests = Requests();
    // Stops the test before the index below could run past the list, and shows that a call neither
    // skips nor repeats its request.
    ASSERT_EQ(requests.size(), seen + 1) << "one request per call";
    const std::vector<BYTE>& q = requests[seen++];
    EXPECT_EQ(U32At(q, 0), c.code);
    if (c.who != Who::kAt4) {
      EXPECT_EQ(U32At(q, 4), c.value);
    }
    ExpectIdentity(q, c.who);
    for (const Field& f : c.fields) EXPECT_EQ(Slice(q, f.at, f.bytes.size()), f.bytes) << "at " << f.at;
  }
}

}  // namespace
}  // namespace utilitytest
