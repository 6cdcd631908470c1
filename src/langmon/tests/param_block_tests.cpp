// Parameter blocks: the layout built from a record, the checks in their order, the checksum and the
// small corpus of stored blocks beside these tests.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "langmon/param_block.h"
#include "lm_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;

// A file that cannot be opened gives an empty vector, not an error, so a wrong name shows up as a
// failed comparison or size check in the calling test.
Bytes Corpus(const std::string& name) {
  std::ifstream in(std::filesystem::path(PARAM_CORPUS_DIR) / name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The record the corpus's "ok_count3.bin" holds.
PARAM_RECORD CorpusRecord(BYTE* data, int count = 3) {
  PARAM_RECORD r{};
  std::u16string name = u"ラベル";
  // copy() writes no terminator; the zero-initialised record supplies it.
  name.copy(r.Name, name.size());
  r.Sequence = 5;
  r.DirectoryKey = 0x31;
  r.ParameterId = 7;
  r.ExtraCount = static_cast<BYTE>(count);
  for (int i = 0; i < count; ++i) r.Extra[i] = static_cast<BYTE>(i + 1);
  // i counts from 1, so row 42 of Table1 ends in 42 * 1 + 8 = 50 and Table2 starts with 1 * 2 + 0
  // = 2. The largest value, 42 * 2 + 8 = 92, still fits a byte.
  for (int t = 1; t <= 2; ++t)
    for (int i = 1; i <= 42; ++i)
      for (int j = 0; j < 9; ++j) (t == 1 ? r.Table1 : r.Table2)[i - 1][j] = static_cast<BYTE>(i * t + j);
  r.DataLength = 5;
  // The record only points at the caller's bytes, so that array has to outlive every use of the
  // record.
  r.Data = data;
  return r;
}

// The error starts as 99/99, a pair no test expects, so a result of 0 proves that ParseParamBlock
// wrote it. The record is cleared after failures too, and the tests judge by the error alone.
PARAM_ERROR Parse(const Bytes& block) {
  PARAM_RECORD r{};
  PARAM_ERROR e{99, 99};
  ParseParamBlock(block.data(), static_cast<DWORD>(block.size()), &r, &e);
  ClearParamRecord(&r);
  return e;
}

TEST(MODEL_SUITE(ParamBlock), ABlockBuiltFromARecordHasTheFileLayout) {
  BYTE data[5] = {0x10, 0x20, 0x30, 0x40, 0x50};
  PARAM_RECORD r = CorpusRecord(data);
  // 1015 + 3 extra bytes + 5 data bytes; an odd count takes no pad byte.
  EXPECT_EQ(ParamBlockSize(r), 1023u);
  DWORD size = 0;
  BYTE* block = BlockFromRecord(r, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Bytes(block, block + size), Corpus("ok_count3.bin"));
  GlobalFree(block);
  // An even count takes a pad byte: 1015 + 4 + 5 + 1.
  PARAM_RECORD even = CorpusRecord(data, 4);
  block = BlockFromRecord(even, &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 1025u);
  EXPECT_EQ(Bytes(block, block + size), Corpus("ok_count4_pad.bin"));
  GlobalFree(block);
}

TEST(MODEL_SUITE(ParamBlock), BuildingRefusesARecordOutOfRange) {
  BYTE data[5] = {};
  DWORD size = 0;
  // Each change spoils one field of an otherwise good record. The unary plus turns the lambdas,
  // which all have different types, into one function pointer type that the list can hold.
  for (auto change : {+[](PARAM_RECORD& r) { r.ExtraCount = 0; }, +[](PARAM_RECORD& r) { r.ExtraCount = 11; },
                      +[](PARAM_RECORD& r) { r.DataLength = 0; }, +[](PARAM_RECORD& r) { r.DataLength = 4321; },
                      +[](PARAM_RECORD& r) { r.Mode = 2; }, +[](PARAM_RECORD& r) { r.Data = nullptr; }}) {
    PARAM_RECORD r = CorpusRecord(data);
    change(r);
    SetLastError(0);
    EXPECT_EQ(BlockFromRecord(r, &size), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
  }
}

TEST(MODEL_SUITE(ParamBlock), ParsingGivesTheRecordBack) {
  Bytes block = Corpus("ok_count4_pad.bin");
  PARAM_RECORD r{};
  PARAM_ERROR e{};
  ASSERT_TRUE(ParseParamBlock(block.data(), static_cast<DWORD>(block.size()), &r, &e));
  EXPECT_EQ(e.kind, 0u);
  EXPECT_EQ(std::u16string(r.Name), u"ラベル");
  EXPECT_EQ(r.Sequence, 5u);
  EXPECT_EQ(r.DirectoryKey, 0x31u);
  EXPECT_EQ(r.Mode, 0);
  EXPECT_EQ(r.ParameterId, 7);
  EXPECT_EQ(r.ExtraCount, 4);
  EXPECT_EQ(Bytes(r.Extra, r.Extra + 4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(r.Table1[41][8], 42 + 8);
  EXPECT_EQ(r.Table2[0][0], 2);
  ASSERT_EQ(r.DataLength, 5);
  EXPECT_EQ(Bytes(r.Data, r.Data + 5), (Bytes{0x10, 0x20, 0x30, 0x40, 0x50}));
  ClearParamRecord(&r);
}

// The length passed in includes the six bytes left out: 15 sums 9 bytes, 7 sums one and 6 sums
// none. The sum is kept to 32 bits, so 0xFFFFFFFF + 2 comes out as 1.
TEST(MODEL_SUITE(ParamBlock), ChecksumAddsLittleEndianWordsOfAllButTheLastSixBytes) {
  const Bytes b = {1, 0, 0, 0, 2, 0, 0, 0, 3, 9, 9, 9, 9, 9, 9};
  EXPECT_EQ(BlockChecksum(b.data(), 15), 6u);  // 1 + 2 + 3 (a partial word, zero-extended)
  EXPECT_EQ(BlockChecksum(b.data(), 6), 0u);
  const Bytes ff = {0xFF, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(BlockChecksum(ff.data(), 7), 0xFFu);
  const Bytes wrap = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(BlockChecksum(wrap.data(), 14), 1u);
}

TEST(MODEL_SUITE(ParamBlock), ScramblingTwiceGivesTheBlockBack) {
  Bytes block = Corpus("ok_count3.bin");
  Bytes stored = block;
  ScrambleBlock(stored.data(), static_cast<DWORD>(stored.size()));
  EXPECT_NE(stored, block);
  ScrambleBlock(stored.data(), static_cast<DWORD>(stored.size()));
  EXPECT_EQ(stored, block);
}

TEST(MODEL_SUITE(ParamBlock), EachMalformedBlockNamesTheCheckItFailed) {
  const Bytes ok = Corpus("ok_count3.bin");     // 1023 bytes, count 3
  const Bytes ok4 = Corpus("ok_count4_pad.bin");  // pad byte at 1003
  ASSERT_EQ(ok.size(), 1023u);
  // cut is the length to keep and at the offset to overwrite with value; -1 turns either off, and
  // each row uses just one. even picks the block with the pad byte, which the two pad checks need.
  // Overwriting a summed byte spoils the checksum as well, yet kind 8 is expected, so these layout
  // checks have to be reported ahead of a checksum mismatch.
  struct Case { int cut; int at; BYTE value; DWORD detail; bool even = false; };
  const Case cases[] = {
      {0, -1, 0, 461},    {-1, 0, 2, 465},     {1, -1, 0, 471},     {-1, 1, 0, 475},    {3, -1, 0, 481},
      {-1, 3, 1, 485},    {43, -1, 0, 491},    {45, -1, 0, 496},    {-1, 45, 1, 500},   {49, -1, 0, 506},
      {51, -1, 0, 511},   {-1, 50, 1, 515},    {55, -1, 0, 521},    {57, -1, 0, 526},   {-1, 56, 2, 530},
      {61, -1, 0, 537},   {-1, 59, 1, 541},    {527, -1, 0, 558},   {100, -1, 0, 569},  {-1, 62, 0, 573},
      {-1, 63, 8, 573},   {600, -1, 0, 587},   {-1, 528, 43, 591},  {995, -1, 0, 607},  {-1, 995, 2, 613},
      {-1, 998, 0, 623},  {-1, 998, 11, 623},  {-1, 994, 5, 632},   {1003, -1, 0, 642, true},
      {-1, 1003, 1, 646, true},                {1008, -1, 0, 657},  {-1, 1007, 3, 661}, {-1, 1008, 0, 661},
      {-1, 60, 5, 672},   {525, -1, 0, 677},   {-1, 524, 1, 681},   {1014, -1, 0, 688}, {1019, -1, 0, 700},
      {1022, -1, 0, 710}, {-1, 1021, 0x0D, 714},
  };
  for (const Case& c : cases) {
    Bytes b = c.even ? ok4 : ok;
    if (c.cut >= 0) b.resize(c.cut);
    if (c.at >= 0) b[c.at] = c.value;
    if (c.at == 1008 && c.value == 0) b[1009] = 0;  // data length 0
    PARAM_ERROR e = Parse(b);
    EXPECT_EQ(e.kind, 8u) << c.detail;
    EXPECT_EQ(e.detail, c.detail) << "cut " << c.cut << " at " << c.at;
  }
  Bytes changed = ok;
  // The data of this block starts at 1012, so its second byte goes from 0x20 to 0x21 and the
  // layout stays valid.
  changed[1013] ^= 1;  // a data byte: the trailer is right, the checksum is not
  PARAM_ERROR e = Parse(changed);
  EXPECT_EQ(e.kind, 6u);
  EXPECT_EQ(e.detail, 704u);
}

// The file name is the expectation: "ok_" parses, "checksum_" fails with 6/704, and "d" plus a
// number fails with kind 8 and that detail. stoul stops at the first character that is not a
// digit, so text may follow the number. The files hold unscrambled blocks, since Parse gets their
// bytes unchanged.
TEST(MODEL_SUITE(ParamBlock), TheCorpusGivesTheResultsItsNamesSay) {
  int seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(PARAM_CORPUS_DIR)) {
    std::string name = entry.path().filename().string();
    std::ifstream in(entry.path(), std::ios::binary);
    Bytes b((std::istreambuf_iterator<char>(in)), {});
    PARAM_ERROR e = Parse(b);
    if (name.rfind("ok_", 0) == 0) {
      EXPECT_EQ(e.kind, 0u) << name << " " << e.detail;
    } else if (name.rfind("checksum_", 0) == 0) {
      EXPECT_EQ(e.kind, 6u) << name;
      EXPECT_EQ(e.detail, 704u) << name;
    } else {
      // This has to stop the test, because stoul throws on a name without a number.
      ASSERT_EQ(name[0], 'd') << name;
      EXPECT_EQ(e.kind, 8u) << name;
      EXPECT_EQ(e.detail, std::stoul(name.substr(1))) << name;
    }
    ++seen;
  }
  // An empty directory would pass the loop without checking anything; a minimum count catches
  // that.
  EXPECT_GE(seen, 15);
}

}  // namespace
