/*
 * Converts between a parameter record and its byte block, in both directions. Parsing checks the
 * fixed header first, then walks four typed sections with a bounds-checked cursor, then the data,
 * the trailer and the checksum, and copies the data last. Building writes the same layout into
 * zero-filled memory and adds the checksum once the rest is in place. Both work on plain bytes: a
 * stored block has to be descrambled before it is parsed, and a built one scrambled before it is
 * stored.
 */
#include "langmon/param_block.h"

#include <cstring>

#include "driver/common/codepage_helpers.h"

namespace {

constexpr BYTE kScrambleKey = 0xA5;
constexpr DWORD kHeaderBytes = 60;
constexpr DWORD kTableItemBytes = 2 + kParamValueBytes;
constexpr WORD kTrailer = 0x0D0A;
constexpr DWORD kMalformed = 8;

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Dword(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
void PutWord(BYTE* p, WORD v) { p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8); }
void PutDword(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Walks a block front to back; every read first checks that its bytes are there.
class Reader {
 public:
  Reader(const BYTE* block, DWORD size, PARAM_ERROR* error) : b_(block), n_(size), error_(error) {}
  // Relies on pos_ never passing n_, or the subtraction would wrap; a Skip therefore has to follow
  // a check that covers its bytes.
  bool Has(DWORD bytes) const { return bytes <= n_ - pos_; }
  bool Fail(DWORD detail) {
    *error_ = {kMalformed, detail};
    return false;
  }
  const BYTE* At() const { return b_ + pos_; }
  DWORD Position() const { return pos_; }
  void Skip(DWORD bytes) { pos_ += bytes; }

 private:
  const BYTE* b_;
  DWORD n_;
  DWORD pos_ = 0;
  PARAM_ERROR* error_;
};

// Each size test comes before the bytes it guards are read, and each failure has its own detail
// number. The last size test asks for 62 bytes, the 60 of the header and the first section's type,
// so the caller may skip the header without another check.
bool ReadHeader(const BYTE* b, DWORD n, PARAM_RECORD* r, PARAM_ERROR* error) {
  Reader rd(b, n, error);
  if (n == 0) return rd.Fail(461);
  if (b[0] != 1) return rd.Fail(465);
  if (n < 2) return rd.Fail(471);
  if (b[1] != 1) return rd.Fail(475);
  if (n < 4) return rd.Fail(481);
  if (b[2] || b[3]) return rd.Fail(485);
  if (n < 44) return rd.Fail(491);
  if (n < 46) return rd.Fail(496);
  if (b[44] || b[45]) return rd.Fail(500);
  if (n < 50) return rd.Fail(506);
  if (n < 52) return rd.Fail(511);
  if (b[50] || b[51]) return rd.Fail(515);
  if (n < 56) return rd.Fail(521);
  if (n < 58) return rd.Fail(526);
  if (Word(b + 56) > 1) return rd.Fail(530);
  if (n < 62) return rd.Fail(537);
  if (b[58] || b[59]) return rd.Fail(541);
  char name[kParamNameChars] = {};
  std::memcpy(name, b + 4, kParamNameChars);  // byte 44 is the 0 checked above
  NarrowToWide(kCodePageSjis, name, r->Name, sizeof r->Name);
  r->Sequence = Dword(b + 46);
  r->DirectoryKey = Dword(b + 52);
  r->Mode = Word(b + 56);
  return true;
}

bool ReadTable(Reader& rd, BYTE (*table)[kParamValueBytes], DWORD beyond, DWORD bad) {
  for (int i = 0; i < kParamTableItems; ++i) {
    if (!rd.Has(kTableItemBytes)) return rd.Fail(beyond);
    BYTE index = rd.At()[0];
    // Indexes are stored from 1 and choose the row, so index 3 fills table[2] wherever it stands
    // among the 42 items.
    if (index < 1 || index > kParamTableItems || rd.At()[1] != kParamValueBytes) return rd.Fail(bad);
    std::memcpy(table[index - 1], rd.At() + 2, kParamValueBytes);
    rd.Skip(kTableItemBytes);
  }
  return true;
}

bool ReadIdentity(Reader& rd, PARAM_RECORD* r) {
  DWORD start = rd.Position();
  for (int item = 0; item < 2; ++item) {
    if (!rd.Has(2)) return rd.Fail(607);
    BYTE id = rd.At()[0], length = rd.At()[1];
    if (id == 1 && length != 1) return rd.Fail(613);
    if (id == 2 && (length == 0 || length > kParamExtraMax)) return rd.Fail(623);
    if (id != 1 && id != 2) return rd.Fail(632);
    // The value's own bytes are checked once its id and length are accepted; the check above
    // covered just those two bytes.
    if (!rd.Has(2u + length)) return rd.Fail(607);
    if (id == 1) {
      r->ParameterId = rd.At()[2];
    } else {
      r->ExtraCount = length;
      std::memcpy(r->Extra, rd.At() + 2, length);
    }
    rd.Skip(2u + length);
  }
  // The section is padded to an even length. The id item takes 3 bytes and the extra item 2 plus
  // its count: 4 extra bytes make 9, so a zero pad byte follows, while 3 make 8 and none does.
  if ((rd.Position() - start) % 2) {
    if (!rd.Has(1)) return rd.Fail(642);
    if (rd.At()[0]) return rd.Fail(646);
    rd.Skip(1);
  }
  return true;
}

bool ReadDataLength(Reader& rd, PARAM_RECORD* r) {
  if (!rd.Has(4)) return rd.Fail(657);
  WORD length = Word(rd.At() + 2);
  if (rd.At()[1] != 2 || length < 1 || length > kParamDataMax) return rd.Fail(661);
  r->DataLength = length;
  rd.Skip(4);
  return true;
}

// The type word picks the reader, so the sections may come in another order than the one
// BlockFromRecord writes. A zero word has to close each of them.
bool ReadSections(Reader& rd, PARAM_RECORD* r) {
  for (int s = 0; s < 4; ++s) {
    if (!rd.Has(2)) return rd.Fail(558);
    WORD type = Word(rd.At());
    rd.Skip(2);
    bool ok = type == 1   ? ReadTable(rd, r->Table1, 569, 573)
              : type == 2 ? ReadTable(rd, r->Table2, 587, 591)
              : type == 3 ? ReadIdentity(rd, r)
              : type == 4 ? ReadDataLength(rd, r)
                          : rd.Fail(672);
    if (!ok) return false;
    if (!rd.Has(2)) return rd.Fail(677);
    if (Word(rd.At())) return rd.Fail(681);
    rd.Skip(2);
  }
  return true;
}

}  // namespace

DWORD ParamBlockSize(const PARAM_RECORD& record) {
  // The fixed part is 60 header bytes, 2 * 466 for the tables, 9 for the identity section, 8 for
  // the data length section and 6 for checksum and trailer. With 100 data bytes, 3 extra bytes
  // give 1118 and 4 give 1120, pad included.
  return 1015 + record.ExtraCount + record.DataLength + (record.ExtraCount % 2 == 0 ? 1 : 0);
}

DWORD BlockChecksum(const BYTE* block, DWORD size) {
  if (!block || size < 7) return 0;
  DWORD sum = 0;
  DWORD n = size - 6;
  for (DWORD i = 0; i < n; i += 4) {
    BYTE word[4] = {};
    // A short last word keeps zeros in its high bytes: for size 12 the sum covers 6 bytes, one
    // full word and one made of bytes 4 and 5. The sum wraps at 32 bits.
    std::memcpy(word, block + i, n - i < 4 ? n - i : 4);
    sum += Dword(word);
  }
  return sum;
}

void ScrambleBlock(BYTE* block, DWORD size) {
  for (DWORD i = 0; i < size; ++i) block[i] ^= kScrambleKey;
}

BYTE* BlockFromRecord(const PARAM_RECORD& record, DWORD* size) {
  if (record.ExtraCount < 1 || record.ExtraCount > kParamExtraMax || record.DataLength < 1 ||
      record.DataLength > kParamDataMax || record.Mode > 1 || !record.Data || !size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD n = ParamBlockSize(record);
  // The reserved header words, section ends and pad byte are never written below; they are zero
  // because GPTR clears the memory. The caller frees the block with GlobalFree.
  auto* b = static_cast<BYTE*>(GlobalAlloc(GPTR, n));
  if (!b) return nullptr;
  b[0] = 1, b[1] = 1;
  char name[kParamNameChars] = {};
  WideToNarrow(kCodePageSjis, record.Name, name, sizeof name);
  // 40 of the buffer's 41 bytes are copied, which leaves bytes 44 and 45 at the zero that
  // ReadHeader demands.
  std::memcpy(b + 4, name, kParamNameBytes);
  PutDword(b + 46, record.Sequence);
  PutDword(b + 52, record.DirectoryKey);
  PutWord(b + 56, record.Mode);
  BYTE* p = b + kHeaderBytes;
  for (int type = 1; type <= 2; ++type) {
    PutWord(p, static_cast<WORD>(type)), p += 2;
    const BYTE(*table)[kParamValueBytes] = type == 1 ? record.Table1 : record.Table2;
    for (int i = 0; i < kParamTableItems; ++i, p += kTableItemBytes) {
      p[0] = static_cast<BYTE>(i + 1), p[1] = kParamValueBytes;
      std::memcpy(p + 2, table[i], kParamValueBytes);
    }
    p += 2;  // section end
  }
  PutWord(p, 3), p += 2;
  p[0] = 1, p[1] = 1, p[2] = record.ParameterId, p += 3;
  p[0] = 2, p[1] = record.ExtraCount, p += 2;
  std::memcpy(p, record.Extra, record.ExtraCount), p += record.ExtraCount;
  if (record.ExtraCount % 2 == 0) p += 1;  // pad byte
  p += 2;
  PutWord(p, 4), p += 2;
  p[0] = 1, p[1] = 2, PutWord(p + 2, record.DataLength), p += 4;
  p += 2;
  std::memcpy(p, record.Data, record.DataLength), p += record.DataLength;
  PutWord(p + 4, kTrailer);
  // Comes last because the sum covers everything before p; a field changed afterwards would make
  // the stored checksum stale.
  PutDword(p, BlockChecksum(b, n));
  *size = n;
  return b;
}

// The record is overwritten without freeing anything, so one that still owns data must go through
// ClearParamRecord first. Data is allocated after the last check, which is why an earlier failure
// leaves nothing to free.
bool ParseParamBlock(const BYTE* block, DWORD size, PARAM_RECORD* record, PARAM_ERROR* error) {
  *record = PARAM_RECORD{};
  *error = {0, 0};
  // A null block then fails as an empty one, with detail 461, before a byte is read.
  if (!block) size = 0;
  if (!ReadHeader(block, size, record, error)) return false;
  Reader rd(block, size, error);
  rd.Skip(kHeaderBytes);
  if (!ReadSections(rd, record)) return false;
  if (!rd.Has(record->DataLength)) return rd.Fail(688);
  const BYTE* data = rd.At();
  rd.Skip(record->DataLength);
  if (!rd.Has(4)) return rd.Fail(700);
  DWORD stored = Dword(rd.At());
  if (!rd.Has(6)) return rd.Fail(710);
  if (Word(rd.At() + 4) != kTrailer) return rd.Fail(714);
  // The cursor stands on the checksum here, so 6 more bytes mark the block's end, and bytes that
  // follow the trailer stay out of the sum.
  if (stored != BlockChecksum(block, rd.Position() + 6)) {
    *error = {6, 704};
    return false;
  }
  // The length is still 0 when no section of type 4 was among the four; Data then stays null.
  if (record->DataLength) {
    record->Data = static_cast<BYTE*>(GlobalAlloc(GPTR, record->DataLength));
    if (!record->Data) {
      *error = {7, GetLastError()};
      return false;
    }
    std::memcpy(record->Data, data, record->DataLength);
  }
  return true;
}

void ClearParamRecord(PARAM_RECORD* record) {
  if (record->Data) GlobalFree(record->Data);
  record->Data = nullptr;
}
