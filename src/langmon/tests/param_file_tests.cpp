// The parameter file on the machine's disk: its directory, the blocks it finds, appending and the
// replacement of a block by a newer update.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/control.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "langmon/param_file.h"
#include "lm_test_support.h"

namespace {

using Bytes = std::vector<BYTE>;
constexpr char16_t kPath[] = u"C:\\Windows\\System32\\VXPrm01.dat";

// The directory takes each size from stored.size(), so sizes and blocks agree unless a test
// patches the file afterwards.
struct Entry {
  DWORD key;
  Bytes stored;  // as in the file
};

// A stored block for a record with this id, sequence and key.
Bytes StoredBlock(BYTE id, DWORD sequence, DWORD key, BYTE fill = 0x10) {
  BYTE data[5] = {fill, fill, fill, fill, fill};
  PARAM_RECORD r{};
  r.Sequence = sequence;
  r.DirectoryKey = key;
  r.ParameterId = id;
  // The builder refuses a count of 0, so one extra byte is the least. Being odd it needs no pad,
  // and every block made here is 1015 + 1 + 5 = 1021 bytes long.
  r.ExtraCount = 1;
  r.Extra[0] = 0xEE;
  r.DataLength = 5;
  r.Data = data;
  DWORD size = 0;
  BYTE* block = BlockFromRecord(r, &size);
  Bytes out(block, block + size);
  GlobalFree(block);
  // BlockFromRecord gives the plain layout, while the parameter file and the update file hold the
  // scrambled form. Scrambling comes last because it covers the finished block, checksum included.
  ScrambleBlock(out.data(), size);
  return out;
}

// The count sits at offset 0 and the 16 entries of 8 bytes start at 16, key first and then size,
// which makes 16 + 16 * 8 = 144 bytes. Entry 1 has its key at 24 and its size at 28. The count is
// passed separately so that a test can write one that does not match the entries.
Bytes Directory(const std::vector<Entry>& entries, DWORD count) {
  Bytes d(144, 0);
  std::memcpy(d.data(), &count, 4);
  // The limit of 16 keeps the copies inside the 144 bytes.
  for (size_t i = 0; i < entries.size() && i < 16; ++i) {
    DWORD size = static_cast<DWORD>(entries[i].stored.size());
    std::memcpy(&d[16 + 8 * i], &entries[i].key, 4);
    std::memcpy(&d[20 + 8 * i], &size, 4);
  }
  return d;
}

void WriteHost(const std::filesystem::path& file, const Bytes& bytes) {
  // Opening truncates an existing file, and the temporary stream closes at the end of the
  // statement, so the bytes can be read back straight away.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Write lays down a directory followed by the blocks in entry order, with no gaps; a block's
// offset is therefore 144 plus the sizes of the entries before it. WriteUpdate stores a bare block
// without a directory. Tests compare Contents with a file image built the same way.
class MODEL_SUITE(ParamFile) : public lmtest::MonitorTest {
 protected:
  std::filesystem::path File(std::u16string_view path = kPath) { return host(path); }
  void Write(const std::vector<Entry>& entries) { WriteRaw(entries, static_cast<DWORD>(entries.size())); }
  void WriteRaw(const std::vector<Entry>& entries, DWORD count, std::u16string_view path = kPath) {
    Bytes all = Directory(entries, count);
    for (const Entry& e : entries) all.insert(all.end(), e.stored.begin(), e.stored.end());
    WriteHost(File(path), all);
  }
  Bytes Contents(std::u16string_view path = kPath) {
    std::ifstream in(File(path), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  void WriteUpdate(const Bytes& stored) {
    WriteHost(File(u"C:\\Windows\\Temp\\update.dat"), stored);
  }
  PARAM_ERROR Update(BOOL flag = FALSE) {
    // Starting from 99/99 shows whether UpdateParamFile sets the error on success as well.
    PARAM_ERROR e{99, 99};
    UpdateParamFile(u"C:\\Windows\\Temp\\update.dat", kPath, flag, &e);
    return e;
  }
};

TEST_F(MODEL_SUITE(ParamFile), TheFileIsVXPrm01InTheSystemFolder) {
  WCHAR name[16], path[MAX_PATH];
  ParamFileName(name, 16);
  EXPECT_EQ(std::u16string(name), u"VXPrm01.dat");
  ASSERT_TRUE(ParamFilePath(path, MAX_PATH));
  EXPECT_EQ(std::u16string(path), u"C:\\Windows\\system32\\VXPrm01.dat");
  EXPECT_FALSE(ParamFilePath(path, 31));  // 31 characters and the terminator
}

TEST_F(MODEL_SUITE(ParamFile), ReadingSkipsKeyZeroEntriesAndFindsTheBlocksAfterThem) {
  // The skipped entry still counts towards the offsets: the third block starts at 144 + 1021 + 13
  // = 1178. Its record comes back at index 1, as skipped entries leave no hole in the array.
  Write({{0x31, StoredBlock(7, 5, 0x31)}, {0, Bytes(13, 0x77)}, {0x32, StoredBlock(9, 2, 0x32, 0x44)}});
  PARAM_RECORD* records = nullptr;
  DWORD count = 0;
  PARAM_ERROR e{};
  ASSERT_TRUE(ReadParamFile(kPath, &records, &count, &e)) << e.kind << " " << e.detail;
  ASSERT_EQ(count, 2u);
  EXPECT_EQ(records[0].ParameterId, 7);
  EXPECT_EQ(records[1].ParameterId, 9);
  EXPECT_EQ(records[1].Sequence, 2u);
  EXPECT_EQ(records[1].Data[4], 0x44);
  FreeParamRecords(records, count);
}

TEST_F(MODEL_SUITE(ParamFile), ReadingReportsEachBadFile) {
  PARAM_RECORD* records = nullptr;
  DWORD count = 0;
  PARAM_ERROR e{};
  EXPECT_FALSE(ReadParamFile(u"", &records, &count, &e));
  EXPECT_EQ(e.kind, 1u); EXPECT_EQ(e.detail, 41u);
  EXPECT_FALSE(ReadParamFile(kPath, &records, &count, &e));
  EXPECT_EQ(e.kind, 2u); EXPECT_EQ(e.detail, DWORD{ERROR_FILE_NOT_FOUND});
  // 17 is one more than the directory has room for.
  WriteRaw({{0x31, StoredBlock(7, 5, 0x31)}}, 17);
  EXPECT_FALSE(ReadParamFile(kPath, &records, &count, &e));
  EXPECT_EQ(e.kind, 9u); EXPECT_EQ(e.detail, 80u);
  // Sizes that pass the end of the file, also when their 32-bit sum wraps round to a small number.
  Bytes block = StoredBlock(7, 5, 0x31);
  // The file is 144 + 1021 + 1 = 1166 bytes long. With entry 1 claiming 0xFFFFFFFF bytes, a 32-bit
  // sum of the two sizes would be 1020 and look as if it fitted, so the size check must not rely
  // on such a sum.
  WriteRaw({{0x31, block}, {0x32, Bytes(1, 0)}}, 2);
  Bytes file = Contents();
  DWORD huge = 0xFFFFFFFF;
  std::memcpy(&file[28], &huge, 4);  // entry 1: 0xFFFFFFFF bytes; block size + that wraps below the file
  WriteHost(File(), file);
  EXPECT_FALSE(ReadParamFile(kPath, &records, &count, &e));
  EXPECT_EQ(e.kind, 8u); EXPECT_EQ(e.detail, 1163u);
  Bytes bad = block;
  // The flip is made in the scrambled bytes; the layout checks still pass, which leaves the
  // checksum to report it.
  bad[1012] ^= 0x01;  // a data byte (the data of a block with one extra byte starts at 1010)
  Write({{0x31, bad}});
  EXPECT_FALSE(ReadParamFile(kPath, &records, &count, &e));
  EXPECT_EQ(e.kind, 6u); EXPECT_EQ(e.detail, 704u);
  // After the failures above there is no array for the caller to free.
  EXPECT_EQ(records, nullptr);
}

TEST_F(MODEL_SUITE(ParamFile), WritingAppendsABlockAndItsEntry) {
  // Only the key is set, as the directory entry needs nothing else from the record. The block is
  // written as given, already scrambled.
  PARAM_RECORD r{};
  r.DirectoryKey = 0x55;
  Bytes block = StoredBlock(7, 5, 0x55);
  PARAM_ERROR e{};
  // The file does not exist yet, so this first call also creates it.
  ASSERT_TRUE(WriteParamFile(block.data(), static_cast<DWORD>(block.size()), r, kPath, &e));
  Bytes expected = Directory({{0x55, block}}, 1);
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Contents(), expected);
  // Writing the same block again adds a second entry with the same key; appending does not look
  // for duplicates.
  ASSERT_TRUE(WriteParamFile(block.data(), static_cast<DWORD>(block.size()), r, kPath, &e));
  expected = Directory({{0x55, block}, {0x55, block}}, 2);
  expected.insert(expected.end(), block.begin(), block.end());
  expected.insert(expected.end(), block.begin(), block.end());
  EXPECT_EQ(Contents(), expected);
  // Entries with key zero still take up a slot, so sixteen of them leave no room and none is
  // reused.
  std::vector<Entry> full(16, Entry{0, Bytes(1, 0)});
  Write(full);
  EXPECT_FALSE(WriteParamFile(block.data(), static_cast<DWORD>(block.size()), r, kPath, &e));
  EXPECT_EQ(e.kind, 9u); EXPECT_EQ(e.detail, 1147u);
}

// The match is by ParameterId 7, not by directory key, which changes from 0x31 to 0x41. The new
// block takes the old one's slot and position, and the key-zero entry keeps its bytes.
TEST_F(MODEL_SUITE(ParamFile), ANewerUpdateReplacesTheBlockWithItsParameterId) {
  Bytes junk(13, 0x77), old = StoredBlock(7, 5, 0x31), other = StoredBlock(9, 1, 0x32);
  Write({{0, junk}, {0x31, old}, {0x32, other}});
  Bytes update = StoredBlock(7, 6, 0x41, 0x66);
  WriteUpdate(update);
  PARAM_ERROR e = Update();
  EXPECT_EQ(e.kind, 0u) << e.detail;
  Bytes expected = Directory({{0, junk}, {0x41, update}, {0x32, other}}, 3);
  for (const Bytes* b : {&junk, &update, &other}) expected.insert(expected.end(), b->begin(), b->end());
  EXPECT_EQ(Contents(), expected);
  EXPECT_FALSE(std::filesystem::exists(File(u"C:\\Windows\\System32\\VXPrm01.dat.new")));
}

TEST_F(MODEL_SUITE(ParamFile), AnUpdateThatIsNotNewerChangesNothing) {
  Write({{0x31, StoredBlock(7, 5, 0x31)}});
  Bytes before = Contents();
  // An equal sequence number, 5 against 5, is not newer; the update's must be greater.
  WriteUpdate(StoredBlock(7, 5, 0x41, 0x66));
  PARAM_ERROR e = Update();
  EXPECT_EQ(e.kind, 10u);
  EXPECT_EQ(e.detail, 345u);
  EXPECT_EQ(Contents(), before);
}

TEST_F(MODEL_SUITE(ParamFile), AnUpdateWithANewParameterIdIsAppended) {
  Bytes first = StoredBlock(7, 5, 0x31);
  Write({{0x31, first}});
  // Sequence 1 is lower than the stored 5, but numbers are compared only between blocks with the
  // same ParameterId.
  Bytes update = StoredBlock(8, 1, 0x41);
  WriteUpdate(update);
  EXPECT_EQ(Update().kind, 0u);
  Bytes expected = Directory({{0x31, first}, {0x41, update}}, 2);
  expected.insert(expected.end(), first.begin(), first.end());
  expected.insert(expected.end(), update.begin(), update.end());
  EXPECT_EQ(Contents(), expected);
}

TEST_F(MODEL_SUITE(ParamFile), AnUpdateCreatesAMissingFileAndTheFlagStoresModeOne) {
  WriteUpdate(StoredBlock(7, 5, 0x41));
  EXPECT_EQ(Update(TRUE).kind, 0u);
  PARAM_RECORD* records = nullptr;
  DWORD count = 0;
  PARAM_ERROR e{};
  ASSERT_TRUE(ReadParamFile(kPath, &records, &count, &e));
  ASSERT_EQ(count, 1u);
  // StoredBlock leaves Mode at 0, so the 1 comes from the flag. Reading back also checks the
  // checksum, so the update has to store one that matches the changed block.
  EXPECT_EQ(records[0].Mode, 1);
  FreeParamRecords(records, count);
  PARAM_ERROR empty{};
  EXPECT_FALSE(UpdateParamFile(u"", kPath, FALSE, &empty));
  EXPECT_EQ(empty.kind, 1u); EXPECT_EQ(empty.detail, 208u);
}

// The new content is built in a ".new" file beside the old one, and the old file stays untouched
// until the rename. Either failure reports kind 5 with the Win32 error and removes the ".new"
// file. The second case relies on the first having left sequence 5 in place, or the update would
// no longer be newer.
TEST_F(MODEL_SUITE(ParamFile), AReplacementThatCannotTakeTheFilesPlaceLeavesTheFileAsItWas) {
  Write({{0x31, StoredBlock(7, 5, 0x31)}});
  Bytes before = Contents();
  WriteUpdate(StoredBlock(7, 6, 0x41));
  struct Case { const char* call; unsigned after; DWORD error; };
  // The rename over the old file, and a write of the new file's block.
  for (Case c : {Case{"MoveFileExW", 0, ERROR_ACCESS_DENIED}, Case{"WriteFile", 1, ERROR_DISK_FULL}}) {
    winplat::FailNext(c.call, c.error, c.after);
    PARAM_ERROR e = Update();
    // Faults are cleared before the checks so that none is left to hit a later call.
    winplat::ClearFaults();
    EXPECT_EQ(e.kind, 5u) << c.call;
    EXPECT_EQ(e.detail, c.error) << c.call;
    EXPECT_EQ(Contents(), before) << c.call;
    EXPECT_FALSE(std::filesystem::exists(File(u"C:\\Windows\\System32\\VXPrm01.dat.new"))) << c.call;
  }
}

}  // namespace
