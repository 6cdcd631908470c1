/*
 * Reads, extends and rewrites a file made of a fixed directory followed by variable-sized
 * scrambled blocks. Block offsets are not stored: they follow from adding up the sizes of the
 * entries before, so directory and blocks must change together. An update is first checked and
 * parsed, then matched against the records already in the file, and ends as an append or as a
 * rewrite through a second file. Failures travel up through one error structure, and the
 * path-taking routines clear it when they succeed.
 */
#include "langmon/param_file.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "common/scoped_handles.h"

namespace {

// Read and written as raw bytes, so this layout is the file format: 4 + 12 + 16 * 8 = 144.
struct PARAM_DIRECTORY {
  DWORD count;
  BYTE reserved[12];
  struct {
    DWORD key;
    DWORD size;
  } entries[kParamFileEntries];
};
static_assert(sizeof(PARAM_DIRECTORY) == 144 && offsetof(PARAM_DIRECTORY, entries) == 16);

// `entry` is the position in the directory, which differs from the position in the vector once an
// entry with key 0 was skipped: with keys 7, 0, 9 the second loaded record has entry 2.
struct LoadedRecord {
  DWORD entry;
  PARAM_RECORD record;
};

// Kinds used here: 1 missing path, 2 file not found, 3 other open failure, 4 read, 5 write, 7
// memory, 8 malformed content or argument, 9 directory full, 10 update not newer. Returning false
// lets callers fail in one statement.
bool Fail(PARAM_ERROR* error, DWORD kind, DWORD detail) {
  *error = {kind, detail};
  return false;
}

// Takes the last error of the open that just failed, so it has to be called directly after it.
// Kind 2 is kept apart because UpdateParamFile answers it by creating the file.
bool OpenFailure(PARAM_ERROR* error) {
  DWORD e = GetLastError();
  return Fail(error, e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND ? 2 : 3, e);
}

bool ReadAt(HANDLE file, UINT64 offset, void* buffer, DWORD size, PARAM_ERROR* error) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD read = 0;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !ReadFile(file, buffer, size, &read, nullptr))
    return Fail(error, 4, GetLastError());
  // ReadFile succeeds with fewer bytes at the end of the file, so a short read has to be turned
  // into an error here.
  if (read != size) return Fail(error, 4, ERROR_HANDLE_EOF);
  return true;
}

bool WriteAt(HANDLE file, UINT64 offset, const void* buffer, DWORD size, PARAM_ERROR* error) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  DWORD written = 0;
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN) || !WriteFile(file, buffer, size, &written, nullptr))
    return Fail(error, 5, GetLastError());
  if (written != size) return Fail(error, 5, ERROR_WRITE_FAULT);
  return true;
}

bool FileSize(HANDLE file, UINT64* size, PARAM_ERROR* error) {
  LARGE_INTEGER n;
  if (!GetFileSizeEx(file, &n)) return Fail(error, 4, GetLastError());
  *size = static_cast<UINT64>(n.QuadPart);
  return true;
}

// The blocks' total, summed wide so that no entry sizes can wrap past the check.
UINT64 BlocksTotal(const PARAM_DIRECTORY& dir) {
  UINT64 total = 0;
  for (DWORD i = 0; i < dir.count && i < kParamFileEntries; ++i) total += dir.entries[i].size;
  return total;
}

bool ReadDirectory(HANDLE file, PARAM_DIRECTORY* dir, DWORD tooManyDetail, PARAM_ERROR* error) {
  UINT64 size = 0;
  if (!FileSize(file, &size, error) || !ReadAt(file, 0, dir, sizeof *dir, error)) return false;
  if (dir->count > kParamFileEntries) return Fail(error, 9, tooManyDetail);
  // Reading the directory has already shown that the file holds at least 144 bytes, so the
  // subtraction cannot wrap. A file of 1262 bytes leaves 1118 for blocks; a smaller total is
  // accepted.
  if (BlocksTotal(*dir) > size - sizeof *dir) return Fail(error, 8, 1163);
  return true;
}

void FreeLoaded(std::vector<LoadedRecord>* loaded) {
  for (LoadedRecord& l : *loaded) ClearParamRecord(&l.record);
  loaded->clear();
}

bool ReadBlock(HANDLE file, UINT64 offset, DWORD size, std::vector<BYTE>* block, PARAM_ERROR* error) {
  try {
    block->assign(size, 0);
  } catch (const std::bad_alloc&) {
    // The size can come straight from the file, so a failed allocation becomes an error result
    // instead of an exception leaving these routines.
    return Fail(error, 7, ERROR_NOT_ENOUGH_MEMORY);
  }
  return ReadAt(file, offset, block->data(), size, error);
}

// On failure the records loaded so far stay in the vector, and the caller must release them with
// FreeLoaded.
bool LoadRecords(HANDLE file, const PARAM_DIRECTORY& dir, std::vector<LoadedRecord>* loaded, PARAM_ERROR* error) {
  UINT64 offset = sizeof dir;
  for (DWORD i = 0; i < dir.count; ++i) {
    DWORD size = dir.entries[i].size;
    if (dir.entries[i].key) {
      std::vector<BYTE> block;
      LoadedRecord l{i, {}};
      if (!ReadBlock(file, offset, size, &block, error)) return false;
      ScrambleBlock(block.data(), size);
      if (!ParseParamBlock(block.data(), size, &l.record, error)) return false;
      // Copies the Data pointer, not the data; the vector's element is the owner from here on.
      loaded->push_back(l);
    }
    // Skipped entries count too, since their bytes still lie between the other blocks.
    offset += size;
  }
  return true;
}

bool OpenForRead(LPCWSTR path, ScopedHandle* file, PARAM_ERROR* error) {
  file->reset(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  return *file || OpenFailure(error);
}

// The whole update file as one block, checked and parsed; with `flag` rebuilt with mode 1. The block
// comes back scrambled for storing.
bool ReadUpdate(LPCWSTR path, BOOL flag, std::vector<BYTE>* block, PARAM_RECORD* record, PARAM_ERROR* error) {
  ScopedHandle file;
  UINT64 size = 0;
  if (!OpenForRead(path, &file, error) || !FileSize(file.get(), &size, error)) return false;
  // Block sizes are 32-bit, so a larger file is refused before the casts below could cut its size.
  if (size > 0xFFFFFFFFull) return Fail(error, 8, 461);
  if (!ReadBlock(file.get(), 0, static_cast<DWORD>(size), block, error)) return false;
  ScrambleBlock(block->data(), static_cast<DWORD>(block->size()));
  if (!ParseParamBlock(block->data(), static_cast<DWORD>(block->size()), record, error)) return false;
  // The block is rebuilt rather than patched, because the mode lies under the checksum.
  if (flag) {
    record->Mode = 1;
    DWORD n = 0;
    BYTE* rebuilt = BlockFromRecord(*record, &n);
    if (!rebuilt) return Fail(error, 7, GetLastError());
    block->assign(rebuilt, rebuilt + n);
    GlobalFree(rebuilt);
  }
  ScrambleBlock(block->data(), static_cast<DWORD>(block->size()));
  return true;
}

// Copies the old file's blocks into the new one, entry `replaced` taking the given block.
bool CopyBlocks(HANDLE from, HANDLE to, const PARAM_DIRECTORY& dir, DWORD replaced, const BYTE* block,
                DWORD blockSize, PARAM_ERROR* error) {
  // The two offsets part after the replaced entry: when a block of 1118 bytes gives way to one of
  // 1120, later blocks land 2 bytes further on. The others are copied as stored, still scrambled.
  UINT64 in = sizeof dir, out = sizeof dir;
  for (DWORD i = 0; i < dir.count; ++i) {
    DWORD size = dir.entries[i].size;
    if (i == replaced) {
      if (!WriteAt(to, out, block, blockSize, error)) return false;
      out += blockSize;
    } else {
      std::vector<BYTE> copy;
      if (!ReadBlock(from, in, size, &copy, error) || !WriteAt(to, out, copy.data(), size, error)) return false;
      out += size;
    }
    in += size;
  }
  return true;
}

}  // namespace

void ParamFileName(LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return;
  WCHAR name[16];
  wsprintfW(name, u"VXPrm%02d.dat", 1);
  lstrcpynW(buffer, name, chars);
}

BOOL ParamFilePath(LPWSTR buffer, int chars) {
  if (!buffer || chars <= 0) return FALSE;
  buffer[0] = 0;
  WCHAR folder[MAX_PATH] = {};
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // A result of MAX_PATH or more is the size the call would have needed, not a length written.
  if (n == 0 || n >= MAX_PATH) return FALSE;
  WCHAR name[16];
  ParamFileName(name, 16);
  std::u16string path = std::u16string(folder) + u"\\" + name;
  // Equality fails too, because the terminator needs a place.
  if (path.size() >= static_cast<size_t>(chars) || path.size() >= MAX_PATH) return FALSE;
  lstrcpynW(buffer, path.c_str(), chars);
  return TRUE;
}

// All or nothing: one block that does not parse fails the whole read, and the caller gets a null
// pointer and a count of 0.
BOOL ReadParamFile(LPCWSTR path, PARAM_RECORD** records, DWORD* count, PARAM_ERROR* error) {
  if (!records || !count || !error) return FALSE;
  *records = nullptr;
  *count = 0;
  if (!path || !path[0]) return Fail(error, 1, 41);
  ScopedHandle file;
  PARAM_DIRECTORY dir{};
  std::vector<LoadedRecord> loaded;
  if (!OpenForRead(path, &file, error) || !ReadDirectory(file.get(), &dir, 80, error)) return FALSE;
  if (!LoadRecords(file.get(), dir, &loaded, error)) {
    FreeLoaded(&loaded);
    return FALSE;
  }
  // One spare record keeps the request above zero bytes, so a file without readable entries still
  // gives a valid pointer, with count 0.
  auto* out = static_cast<PARAM_RECORD*>(GlobalAlloc(GPTR, (loaded.size() + 1) * sizeof(PARAM_RECORD)));
  if (!out) {
    FreeLoaded(&loaded);
    return Fail(error, 7, GetLastError());
  }
  // Ownership of the data moves to the output array, so `loaded` must not be freed on this path.
  for (size_t i = 0; i < loaded.size(); ++i) out[i] = loaded[i].record;
  *records = out;
  *count = static_cast<DWORD>(loaded.size());
  *error = {0, 0};
  return TRUE;
}

void FreeParamRecords(PARAM_RECORD* records, DWORD count) {
  if (!records) return;
  for (DWORD i = 0; i < count; ++i) ClearParamRecord(&records[i]);
  GlobalFree(records);
}

// The block is written first and the directory last. If a step in between fails, the directory
// still lists the old blocks, and the next append starts at the same offset and overwrites the
// leftover.
BOOL WriteParamFile(const BYTE* block, DWORD size, const PARAM_RECORD& record, LPCWSTR path, PARAM_ERROR* error) {
  if (!error) return FALSE;
  if (!path || !path[0]) return Fail(error, 1, 41);
  if (!block || !size) return Fail(error, 8, 461);
  // Opened without sharing, so nobody else can read or change the file between reading the
  // directory and writing it back.
  ScopedHandle file(CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
  if (!file) return OpenFailure(error);
  UINT64 fileSize = 0;
  if (!FileSize(file.get(), &fileSize, error)) return FALSE;
  PARAM_DIRECTORY dir{};
  if (fileSize == 0) {
    if (!WriteAt(file.get(), 0, &dir, sizeof dir, error)) return FALSE;
  } else if (!ReadDirectory(file.get(), &dir, 1147, error)) {
    return FALSE;
  }
  // ReadDirectory accepts a full directory of 16 entries, but an append needs a free one.
  if (dir.count >= kParamFileEntries) return Fail(error, 9, 1147);
  // The new block goes right after the listed ones, so that the directory finds it where it is.
  UINT64 end = sizeof dir + BlocksTotal(dir);
  if (!WriteAt(file.get(), end, block, size, error)) return FALSE;
  // The file pointer stands right behind the new block after WriteAt, so this cuts off whatever
  // followed it.
  if (!SetEndOfFile(file.get())) return Fail(error, 5, GetLastError());
  dir.entries[dir.count] = {record.DirectoryKey, size};
  ++dir.count;
  if (!WriteAt(file.get(), 0, &dir, sizeof dir, error)) return FALSE;
  *error = {0, 0};
  return TRUE;
}

BOOL ReplaceParamBlock(const BYTE* block, DWORD size, const PARAM_RECORD& record, DWORD entry, LPCWSTR path,
                       PARAM_ERROR* error) {
  if (!error) return FALSE;
  if (!path || !path[0]) return Fail(error, 1, 41);
  ScopedHandle from;
  PARAM_DIRECTORY dir{};
  if (!OpenForRead(path, &from, error) || !ReadDirectory(from.get(), &dir, 1147, error)) return FALSE;
  if (entry >= dir.count) return Fail(error, 8, 1163);
  std::u16string newPath = std::u16string(path) + u".new";
  // CREATE_ALWAYS empties a file of that name left from an earlier run.
  ScopedHandle to(CreateFileW(newPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  if (!to) return OpenFailure(error);
  // `dir` keeps the old sizes, which CopyBlocks needs to find the blocks in the old file; the new
  // file gets this changed copy.
  PARAM_DIRECTORY written = dir;
  written.entries[entry] = {record.DirectoryKey, size};
  bool ok = WriteAt(to.get(), 0, &written, sizeof written, error) &&
            CopyBlocks(from.get(), to.get(), dir, entry, block, size, error);
  // Both files must be closed before the move: neither handle was opened with delete sharing, and
  // Windows would refuse to rename or replace them.
  if (ok && !to.Close()) ok = Fail(error, 5, GetLastError());
  from.Close();
  if (ok && !MoveFileExW(newPath.c_str(), path, MOVEFILE_REPLACE_EXISTING)) ok = Fail(error, 5, GetLastError());
  if (!ok) {
    // The steps that failed before the close above leave the new file open, and it could not be
    // deleted then.
    to.Close();
    DeleteFileW(newPath.c_str());
    return FALSE;
  }
  *error = {0, 0};
  return TRUE;
}

BOOL UpdateParamFile(LPCWSTR updatePath, LPCWSTR paramPath, BOOL flag, PARAM_ERROR* error) {
  if (!error) return FALSE;
  if (!updatePath || !updatePath[0]) return Fail(error, 1, 208);
  if (!paramPath || !paramPath[0]) return Fail(error, 1, 41);
  std::vector<BYTE> block;
  PARAM_RECORD update{};
  bool ok = ReadUpdate(updatePath, flag, &block, &update, error);
  // Frees the data on success and failure alike. What follows needs the stored bytes in `block`
  // and the record's plain fields, which stay valid.
  ClearParamRecord(&update);
  if (!ok) return FALSE;
  DWORD size = static_cast<DWORD>(block.size());
  ScopedHandle file;
  if (!OpenForRead(paramPath, &file, error)) {
    if (error->kind != 2) return FALSE;
    return WriteParamFile(block.data(), size, update, paramPath, error);
  }
  PARAM_DIRECTORY dir{};
  std::vector<LoadedRecord> loaded;
  ok = ReadDirectory(file.get(), &dir, 80, error) && LoadRecords(file.get(), dir, &loaded, error);
  // Closed before writing, because WriteParamFile asks for exclusive access and the move in
  // ReplaceParamBlock cannot replace a file that is open here.
  file.Close();
  const LoadedRecord* match = nullptr;
  for (const LoadedRecord& l : loaded)
    if (!match && l.record.ParameterId == update.ParameterId) match = &l;
  DWORD entry = match ? match->entry : 0;
  // An equal sequence is not newer: 5 against a stored 5 ends in {10, 345}, and the file stays
  // untouched.
  bool newer = match && match->record.Sequence < update.Sequence;
  // `match` points into the vector, so entry and newer are taken out before it is cleared. The
  // result is tested after this, so that a partly failed load is freed as well.
  FreeLoaded(&loaded);
  if (!ok) return FALSE;
  if (!match) return WriteParamFile(block.data(), size, update, paramPath, error);
  if (!newer) return Fail(error, 10, 345);
  return ReplaceParamBlock(block.data(), size, update, entry, paramPath, error);
}
