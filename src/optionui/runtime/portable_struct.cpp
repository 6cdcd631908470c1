// Filling the portable structure: items are appended behind each other, the buffer doubling (or
// taking twice what is needed) when an item does not fit.
#include "optionui/runtime/portable_struct.h"

#include <cstring>

namespace {

// Stores typed items in one heap block, each as a 12-byte header followed by its data. The public
// appends only settle type and byte count; a shared routine grows the block, writes the item and
// advances the used length. Assignment makes a deep copy, so each object frees a block of its own.
LPBYTE AllocateBuffer(ULONGLONG bytes) {
  return static_cast<LPBYTE>(HeapAlloc(GetProcessHeap(), 0, static_cast<SIZE_T>(bytes)));
}

void FreeBuffer(LPBYTE buffer) {
  if (buffer) HeapFree(GetProcessHeap(), 0, buffer);
}

void PutDword(LPBYTE at, DWORD value) { std::memcpy(at, &value, sizeof(value)); }

}  // namespace

COU_PortableStruct::COU_PortableStruct() : capacity_(0), length_(0), buffer_(nullptr) {}

COU_PortableStruct::~COU_PortableStruct() { FreeBuffer(buffer_); }

COU_PortableStruct& COU_PortableStruct::operator=(const COU_PortableStruct& other) {
  if (this == &other) return *this;
  LPBYTE copy = nullptr;
  if (other.buffer_) {
    // The copy is complete before the old block is freed. It takes the source's capacity, but only
    // the used bytes are copied.
    copy = AllocateBuffer(other.capacity_);
    if (!copy) return *this;  // the target keeps what it had
    std::memcpy(copy, other.buffer_, static_cast<size_t>(other.length_));
  }
  FreeBuffer(buffer_);
  buffer_ = copy;
  capacity_ = copy ? other.capacity_ : 0;
  length_ = copy ? other.length_ : 0;
  return *this;
}

BOOL COU_PortableStruct::Append(DWORD id, DWORD value) { return AppendItem(OU_PS_TYPE_DWORD, id, &value, 4); }

BOOL COU_PortableStruct::Append(DWORD id, LPCWSTR text) {
  if (!text) text = u"";
  size_t chars = 0;
  while (text[chars]) ++chars;
  // The terminator is counted in: three characters take 8 bytes.
  ULONGLONG bytes = (chars + 1) * sizeof(WCHAR);
  // Keeps the length, even with the header added, within a DWORD.
  if (bytes > 0xFFFFFFFFull - OU_PS_ITEM_HEADER) return FALSE;
  return AppendItem(OU_PS_TYPE_TEXT, id, text, static_cast<DWORD>(bytes));
}

BOOL COU_PortableStruct::Append(DWORD id, LPCVOID data, DWORD length) {
  if (!data && length) return FALSE;
  return AppendItem(OU_PS_TYPE_BINARY, id, data, length);
}

// Block and capacity stay, so later items reuse them.
void COU_PortableStruct::Clear() { length_ = 0; }

BOOL COU_PortableStruct::AppendItem(DWORD type, DWORD id, LPCVOID data, DWORD length) {
  ULONGLONG needed = length_ + OU_PS_ITEM_HEADER + length;
  if (needed > capacity_) {
    ULONGLONG grown = capacity_ ? capacity_ * 2 : OU_PS_FIRST_CAPACITY;
    // Doubling may fall short of a large item: at capacity 10240, a first item of 20000 bytes
    // needs 20012, so 40024 are taken.
    if (grown < needed) grown = needed * 2;
    LPBYTE bigger = AllocateBuffer(grown);
    if (!bigger) return FALSE;
    if (buffer_) std::memcpy(bigger, buffer_, static_cast<size_t>(length_));
    FreeBuffer(buffer_);
    buffer_ = bigger;
    capacity_ = grown;
  }
  LPBYTE at = buffer_ + length_;
  PutDword(at, type);
  PutDword(at + 4, id);
  PutDword(at + 8, length);
  if (length) std::memcpy(at + OU_PS_ITEM_HEADER, data, length);
  length_ = needed;
  return TRUE;
}
