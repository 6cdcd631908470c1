// The spooler queries of the bidi schema reader: the printer's schema list against the capacity, one
// value of each type, the bounds of what the spooler hands over, and failures.
#include <bidispl.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/bidi_control.h>
#include <winplat/control.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "driver/common/tests/model_suite.h"
#include "driver/ui/bidi_schema_reader.h"
#include "testkit/machine_test.h"
#include "testkit/spool.h"

namespace {

// Runs the two spooler queries against a test printer whose bidi values the fixture sets up afresh
// for each test. EnumBidiSchema is checked for the count it returns and the paths it copies,
// GetBidiValue for the type and value it fills into an entry that already carries the path.
// Injected faults then break the COM calls behind the queries one at a time. TearDown clears
// faults and values, because both are set through global calls and would otherwise reach the next
// test.
constexpr char16_t kPrinter[] = u"Label Printer";

// Builds a value from raw bytes, for the types set up here without BidiInt or BidiString: float,
// blob and null.
winplat::BidiValue Bytes(std::u16string schema, DWORD type, std::vector<BYTE> data) {
  return winplat::BidiValue{std::move(schema), type, std::move(data)};
}

class MODEL_SUITE(BidiQueries) : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    testkit::create_test_printer(kPrinter);
    // 600 bytes are more than the 520 a record holds, and the counting pattern shows which of them
    // were kept.
    std::vector<BYTE> blob(600);
    for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<BYTE>(i);
    float half = 0.5f;
    std::vector<BYTE> float_bits(4);
    std::memcpy(float_bits.data(), &half, 4);
    // The order counts: the schema list test expects the paths in this order. The last schema and
    // the model text have over 259 characters, so both must be cut.
    winplat::SetBidiValues(kPrinter, {
                                         winplat::BidiInt(u"\\Printer.Status:Code", BIDI_INT, -12),
                                         Bytes(u"\\Printer.Head:Temperature", BIDI_FLOAT, float_bits),
                                         winplat::BidiInt(u"\\Printer.Cutter:Installed", BIDI_BOOL, 1),
                                         winplat::BidiString(u"\\Printer.Status:Text", BIDI_STRING, u"待機中"),
                                         winplat::BidiString(u"\\Printer.Model", BIDI_TEXT, std::u16string(300, u'm')),
                                         winplat::BidiString(u"\\Printer.Tape:Kind", BIDI_ENUM, u"Laminated"),
                                         Bytes(u"\\Printer.Log", BIDI_BLOB, blob),
                                         Bytes(u"\\Printer.Nothing", BIDI_NULL, {}),
                                         winplat::BidiString(u"\\" + std::u16string(300, u's'), BIDI_STRING, u"long"),
                                     });
  }
  void TearDown() override {
    winplat::ClearFaults();
    winplat::ClearBidiValues();
    MachineTest::TearDown();
  }
  static std::u16string Path(const BIDI_SCHEMA_ENTRY& e) { return e.path; }
};

TEST_F(MODEL_SUITE(BidiQueries), TheSchemaListIsCopiedUpToTheCapacity) {
  std::vector<BIDI_SCHEMA_ENTRY> entries(12);
  // Nothing, a part, an exact fit and room to spare. The return value is 9 each time: it counts
  // what the printer has, not what was copied.
  for (int capacity : {0, 2, 9, 12}) {
    // Clears what the round before wrote, so an entry past the capacity reads as an empty path.
    std::memset(entries.data(), 0, entries.size() * sizeof entries[0]);
    EXPECT_EQ(EnumBidiSchema(kPrinter, entries.data(), capacity), 9) << capacity;
    const char16_t* expected[] = {u"\\Printer.Status:Code", u"\\Printer.Head:Temperature", u"\\Printer.Cutter:Installed",
                                  u"\\Printer.Status:Text", u"\\Printer.Model",            u"\\Printer.Tape:Kind",
                                  u"\\Printer.Log",         u"\\Printer.Nothing"};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Path(entries[i]), i < capacity ? expected[i] : u"") << i;
  }
  // The spooler's 301 characters are cut to the path's 259 and its NUL; the next field stays clear.
  EXPECT_EQ(Path(entries[8]), u"\\" + std::u16string(258, u's'));
  EXPECT_EQ(entries[8].oid[0], 0);
  // Without an array the call only counts, whatever the capacity says.
  EXPECT_EQ(EnumBidiSchema(kPrinter, nullptr, 12), 9);
}

TEST_F(MODEL_SUITE(BidiQueries), OneValueOfEachType) {
  // A float is handed over as its bit pattern in the number field, so the expected value is the
  // bits of 0.5 read as an integer.
  float half = 0.5f;
  INT32 half_bits = 0;
  std::memcpy(&half_bits, &half, 4);
  // A result of 0 does not mean an untouched entry: the enum row returns 0 yet delivers its type
  // and text. The cutter row asks in lower case and still finds its value, so paths match without
  // regard to case.
  struct Case {
    const char16_t* path;
    int result;
    INT32 type;
    INT32 number;
    std::u16string text;
  } cases[] = {
      {u"\\Printer.Status:Code", 1, BIDI_INT, -12, u""},
      {u"\\Printer.Head:Temperature", 1, BIDI_FLOAT, half_bits, u""},
      {u"\\printer.cutter:installed", 1, BIDI_BOOL, 1, u""},
      {u"\\Printer.Status:Text", 1, BIDI_STRING, 0, u"待機中"},
      {u"\\Printer.Model", 1, BIDI_TEXT, 0, std::u16string(259, u'm')},
      {u"\\Printer.Tape:Kind", 0, BIDI_ENUM, 0, u"Laminated"},
      {u"\\Printer.Nothing", 0, BIDI_NULL, 0, u""},
  };
  for (const auto& c : cases) {
    BIDI_SCHEMA_ENTRY e{};
    // The entry starts zeroed and at most 259 characters are copied, so the path stays terminated.
    std::u16string(c.path).copy(e.path, kBidiPathChars - 1);
    EXPECT_EQ(GetBidiValue(kPrinter, &e), c.result) << Path(e).size();
    EXPECT_EQ(e.type, c.type);
    // The type decides which view of the value is compared; for the other types here that is the
    // number, 0 for BIDI_NULL.
    if (c.type == BIDI_STRING || c.type == BIDI_TEXT || c.type == BIDI_ENUM)
      EXPECT_EQ(std::u16string(e.value.text), c.text);
    else
      EXPECT_EQ(e.value.number, c.number);
  }
  // A blob keeps 520 of its 600 bytes; the bytes after the record stay untouched.
  std::vector<BIDI_SCHEMA_ENTRY> two(2);
  // The second record is a guard: a copy of the full 600 bytes would run over its 0xAB filling.
  std::memset(&two[1], 0xAB, sizeof two[1]);
  std::u16string(u"\\Printer.Log").copy(two[0].path, kBidiPathChars - 1);
  EXPECT_EQ(GetBidiValue(kPrinter, &two[0]), 0);
  EXPECT_EQ(two[0].type, BIDI_BLOB);
  // The pattern wraps at 256, so byte 256 is 0 again on both sides.
  for (size_t i = 0; i < kBidiValueBytes; ++i) ASSERT_EQ(two[0].value.bytes[i], static_cast<BYTE>(i)) << i;
  EXPECT_EQ(reinterpret_cast<const BYTE*>(&two[1])[0], 0xAB);
}

TEST_F(MODEL_SUITE(BidiQueries), FailuresEndTheQueryWithWhatWasRead) {
  BIDI_SCHEMA_ENTRY unknown{};
  std::u16string(u"\\Printer.Unknown").copy(unknown.path, kBidiPathChars - 1);
  EXPECT_EQ(GetBidiValue(kPrinter, &unknown), 0);
  EXPECT_EQ(unknown.type, BIDI_NULL);
  EXPECT_EQ(GetBidiValue(kPrinter, nullptr), 0);
  std::vector<BIDI_SCHEMA_ENTRY> entries(4);
  EXPECT_EQ(EnumBidiSchema(u"No Such Printer", entries.data(), 4), 0);
  // The number in after is how many calls still succeed: with 2, the third GetOutputData fails and
  // the two entries read before it are counted.
  struct Case {
    const char* what;
    const char* function;
    unsigned after;
    int result;
  } cases[] = {
      {"binding", "IBidiSpl::BindDevice", 0, 0},
      {"sending", "IBidiSpl::SendRecv", 0, 0},
      {"counting", "IBidiRequest::GetEnumCount", 0, 0},
      {"third result", "IBidiRequest::GetOutputData", 2, 2},
  };
  for (const auto& c : cases) {
    winplat::FailNext(c.function, ERROR_NOT_ENOUGH_MEMORY, c.after);
    EXPECT_EQ(EnumBidiSchema(kPrinter, entries.data(), 4), c.result) << c.what;
    // Drops a fault that was not used up, so it cannot hit the next case.
    winplat::ClearFaults();
  }
}

// A thread that lives in a single-threaded apartment keeps it across the queries.
TEST_F(MODEL_SUITE(BidiQueries), TheCallersApartmentIsLeftAsItWas) {
  // An apartment belongs to a thread, so a fresh thread gives this test one that it alone
  // controls.
  std::thread([] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    BIDI_SCHEMA_ENTRY e{};
    std::u16string(u"\\Printer.Status:Code").copy(e.path, kBidiPathChars - 1);
    EXPECT_EQ(GetBidiValue(kPrinter, &e), 1);
    EXPECT_EQ(e.value.number, -12);
    // S_FALSE means the thread was already initialized; had the query closed the apartment, this
    // would be S_OK. It still counts as an initialization, which is why two CoUninitialize calls
    // follow.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);  // still in its apartment
    CoUninitialize();
    CoUninitialize();
  }).join();
}

}  // namespace
