/*
 * Checks how COU_PortableStruct stores appended items in one growing heap buffer and lays them out
 * as a single block. Items go in under an identifier. BuildStaticStruct then matches them to rows
 * of kind, identifier and offset, writing a DWORD into the fixed record or a pointer to data
 * placed behind it. The tests read blocks back by byte offset and measure heap use through
 * AllocationWatch, so both the layout and the exact sizes are fixed. A built block belongs to the
 * caller until FreeStaticStruct.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstring>
#include <vector>

#include "optionui/runtime/portable_struct.h"
#include "testkit/allocations.h"
#include "testkit/machine_test.h"

namespace {

using Def = COU_PortableStruct::StaticStructDef;

class PortableStruct : public testkit::MachineTest {
 protected:
  // A failed ASSERT can leave a test body with a HeapAlloc fault still armed, so faults are
  // cleared before the base class does its own work.
  void TearDown() override {
    winplat::ClearFaults();
    testkit::MachineTest::TearDown();
  }
};

// Rows {1, 7, 8}, {2, 9, 16}, end; a fixed record of 24 bytes.
const Def kExampleRows[] = {{1, 7, 8}, {2, 9, 16}, {0, 0, 0}};

DWORD DwordAt(const BYTE* block, size_t offset) {
  DWORD v;
  std::memcpy(&v, block + offset, 4);
  return v;
}

// The pointer is copied out whole, so a row of kind 2 at offset 16 fills bytes 16 to 23 and the
// example record ends at 24.
const BYTE* PointerAt(const BYTE* block, size_t offset) {
  const BYTE* p;
  std::memcpy(&p, block + offset, sizeof(p));
  return p;
}

// Builds the record and tells how many bytes its block took.
struct Built {
  BYTE* block = nullptr;
  int64_t bytes = 0;
};

// The watch starts just before the build and is read just after, so bytes is what the build left
// allocated, without the item buffer that ps already holds. Callers unpack the result by position,
// block first.
Built Build(const COU_PortableStruct& ps, const Def* rows, SIZE_T fixedSize) {
  testkit::AllocationWatch watch;
  Built built;
  built.block = static_cast<BYTE*>(ps.BuildStaticStruct(rows, fixedSize));
  built.bytes = watch.process_heap().bytes;
  return built;
}

struct GrowthCase {
  const char* what;
  std::vector<DWORD> itemBytes;  // type-3 items appended in turn
  int64_t liveBytes;             // the one buffer's capacity afterwards
};

// An item costs 12 bytes beyond its data. A first buffer has at least 10240 bytes, and a later one
// takes the larger of double the old capacity and twice the need. With items of 100 and 30000
// bytes the need is 112 + 30012 = 30124; double would be 20480, so the buffer becomes 60248.
TEST_F(PortableStruct, BufferGrowsByDoublingOrTwiceTheNeed) {
  const GrowthCase cases[] = {
      {"first small item", {1}, 10240},
      {"first item of 30000 bytes: twice 30012", {30000}, 60024},
      {"10228 bytes fill the first buffer exactly", {10228}, 10240},
      {"one byte more doubles", {10228, 0}, 20480},
      {"an item larger than double takes twice the need", {100, 30000}, int64_t{2} * (112 + 30012)},
  };
  for (const GrowthCase& c : cases) {
    SCOPED_TRACE(c.what);
    testkit::AllocationWatch watch;
    {
      COU_PortableStruct ps;
      std::vector<BYTE> data(40000, 0x5A);
      for (DWORD n : c.itemBytes) ASSERT_TRUE(ps.Append(3, data.data(), n));
      // The one expected allocation is the item buffer; the 40000-byte vector is alive here too
      // but is not part of the expected count.
      EXPECT_EQ(watch.process_heap(), (testkit::AllocationDelta{1, c.liveBytes}));
    }
    // The inner scope has destroyed ps by now, so this shows that its destructor gives the buffer
    // back.
    EXPECT_TRUE(watch.Unchanged());
  }
}

TEST_F(PortableStruct, ExampleBlockHoldsTheDwordInPlaceAndTheTextBehindTheRecord) {
  COU_PortableStruct ps;
  ASSERT_TRUE(ps.Append(7, DWORD{5}));
  ASSERT_TRUE(ps.Append(9, u"a"));  // 4 bytes with its terminator
  testkit::AllocationWatch watch;
  auto* block = static_cast<BYTE*>(ps.BuildStaticStruct(kExampleRows, 24));
  ASSERT_NE(block, nullptr);
  // 24 bytes of record plus 4 of text: the DWORD lives inside the record and takes no room behind
  // it.
  EXPECT_EQ(watch.process_heap(), (testkit::AllocationDelta{1, 28}));
  EXPECT_EQ(DwordAt(block, 0), 0u);
  EXPECT_EQ(DwordAt(block, 4), 0u);
  EXPECT_EQ(DwordAt(block, 8), 5u);
  EXPECT_EQ(DwordAt(block, 12), 0u);
  // The stored pointer is an absolute address into the same block, so a bytewise copy of the block
  // would still point into the first one.
  EXPECT_EQ(PointerAt(block, 16), block + 24);
  const BYTE text[4] = {'a', 0, 0, 0};
  EXPECT_EQ(std::memcmp(block + 24, text, 4), 0);
  COU_PortableStruct::FreeStaticStruct(block);
  EXPECT_TRUE(watch.Unchanged());
}

TEST_F(PortableStruct, TextOfTwoCharactersIsSixBytesWithItsTerminator) {
  COU_PortableStruct ps;
  ASSERT_TRUE(ps.Append(9, u"ab"));
  const Def rows[] = {{2, 9, 0}, {0, 0, 0}};
  auto [block, bytes] = Build(ps, rows, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(PointerAt(block, 0), block + 8);
  EXPECT_EQ(bytes, 14);  // 8 + 6
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(block + 8)), u"ab");
  COU_PortableStruct::FreeStaticStruct(block);
}

// Room behind the record is counted from the text and byte items themselves, whether or not a row
// accepts them. Here that is 8 for "xyz", 4 for "q" and 3 for the raw bytes, giving 39 with the
// record. The three bytes therefore start at 24 + 12 = 36.
TEST_F(PortableStruct, MismatchedAndUnknownItemsLeaveZeroButStillTakeRoom) {
  COU_PortableStruct ps;
  ASSERT_TRUE(ps.Append(7, u"xyz"));     // text under a DWORD row: 8 bytes of room, nothing stored
  ASSERT_TRUE(ps.Append(42, u"q"));      // no row: 4 bytes of room
  ASSERT_TRUE(ps.Append(9, DWORD{77}));  // DWORD under a text row: nothing
  const BYTE three[3] = {1, 2, 3};
  ASSERT_TRUE(ps.Append(9, three, 3));  // bytes under a text row are placed
  auto [block, bytes] = Build(ps, kExampleRows, 24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(bytes, 24 + 8 + 4 + 3);
  EXPECT_EQ(DwordAt(block, 8), 0u);
  EXPECT_EQ(PointerAt(block, 16), block + 24 + 8 + 4);
  EXPECT_EQ(std::memcmp(block + 36, three, 3), 0);
  COU_PortableStruct::FreeStaticStruct(block);
}

TEST_F(PortableStruct, LastItemOfAnIdentifierWins) {
  COU_PortableStruct ps;
  ASSERT_TRUE(ps.Append(7, DWORD{1}));
  ASSERT_TRUE(ps.Append(9, u"a"));
  ASSERT_TRUE(ps.Append(7, DWORD{2}));
  ASSERT_TRUE(ps.Append(9, u"b"));
  auto* block = static_cast<BYTE*>(ps.BuildStaticStruct(kExampleRows, 24));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(DwordAt(block, 8), 2u);
  // The replaced "a" still occupies bytes 24 to 27, so the winning "b" starts at 28.
  EXPECT_EQ(PointerAt(block, 16), block + 28);
  EXPECT_EQ(block[28], 'b');
  COU_PortableStruct::FreeStaticStruct(block);
}

TEST_F(PortableStruct, ClearKeepsTheBufferForTheNextItems) {
  COU_PortableStruct ps;
  std::vector<BYTE> data(10000, 1);
  ASSERT_TRUE(ps.Append(9, data.data(), 10000));
  testkit::AllocationWatch watch;
  ps.Clear();
  EXPECT_TRUE(watch.Unchanged());  // still the one 10240-byte buffer
  // The armed fault makes a hidden reallocation visible. An item takes 10012 of the 10240 bytes;
  // had Clear kept the first one, the second would need 20024 and Append would fail.
  winplat::FailNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
  ASSERT_TRUE(ps.Append(9, data.data(), 10000));  // fits without growing
  winplat::ClearFaults();
  EXPECT_TRUE(watch.Unchanged());
  const Def rows[] = {{3, 9, 0}, {0, 0, 0}};
  auto [block, bytes] = Build(ps, rows, 8);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(bytes, 8 + 10000);  // the cleared item is gone
  COU_PortableStruct::FreeStaticStruct(block);
}

TEST_F(PortableStruct, FailedGrowthKeepsTheItemsAlreadyThere) {
  COU_PortableStruct ps;
  ASSERT_TRUE(ps.Append(7, DWORD{5}));
  std::vector<BYTE> data(20000, 1);
  winplat::FailNext("HeapAlloc", ERROR_NOT_ENOUGH_MEMORY);
  // The buffer holds 16 bytes so far and this item needs 20012 more, which forces the growth that
  // is set to fail. The block built below has no trailing data, so the refused item left nothing
  // behind.
  EXPECT_FALSE(ps.Append(9, data.data(), 20000));
  auto [block, bytes] = Build(ps, kExampleRows, 24);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(DwordAt(block, 8), 5u);
  EXPECT_EQ(bytes, 24);
  COU_PortableStruct::FreeStaticStruct(block);
}

TEST_F(PortableStruct, AssignmentCopiesAndSelfAssignmentKeepsTheBuffer) {
  testkit::AllocationWatch watch;
  {
    COU_PortableStruct a, b;
    ASSERT_TRUE(a.Append(7, DWORD{5}));
    ASSERT_TRUE(a.Append(9, u"a"));
    ASSERT_TRUE(b.Append(7, DWORD{99}));
    b = a;
    a.Clear();
    ASSERT_TRUE(a.Append(7, DWORD{6}));  // b's copy is its own
    COU_PortableStruct& alias = b;
    // The alias makes this a self-assignment; b must still yield 5 and "a" in the loop below.
    b = alias;
    for (const COU_PortableStruct* ps : {&a, &b}) {
      auto* block = static_cast<BYTE*>(ps->BuildStaticStruct(kExampleRows, 24));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(DwordAt(block, 8), ps == &a ? 6u : 5u);
      if (ps == &b) {
        EXPECT_EQ(PointerAt(block, 16), block + 24);
        EXPECT_EQ(block[24], 'a');
      }
      COU_PortableStruct::FreeStaticStruct(block);
    }
    COU_PortableStruct empty;
    a = empty;  // no items: no buffer
    // Assigning an empty object released a's buffer, so the single one left is b's.
    EXPECT_EQ(watch.process_heap(), (testkit::AllocationDelta{1, 10240}));
  }
  EXPECT_TRUE(watch.Unchanged());
}

}  // namespace
