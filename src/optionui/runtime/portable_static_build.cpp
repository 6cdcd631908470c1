// Turning the portable structure's items into one fixed record followed by its variable parts: DWORD
// items go in place, text and byte items become pointers into the tail behind the record.
#include <cstring>

#include "optionui/runtime/portable_struct.h"

namespace {

using Def = COU_PortableStruct::StaticStructDef;

// The first row with the identifier; the search ends at the end row, which matches nothing.
const Def* FindRow(const Def* table, DWORD id) {
  const Def* row = table;
  while (row->type != OU_PS_TYPE_END && row->id != id) ++row;
  return row;
}

DWORD GetDword(const BYTE* at) {
  DWORD value;
  std::memcpy(&value, at, sizeof(value));
  return value;
}

// A row's field must lie inside the fixed record.
bool FieldFits(const Def* row, SIZE_T fixedSize, SIZE_T width) {
  return row->offset <= fixedSize && fixedSize - row->offset >= width;
}

}  // namespace

void COU_PortableStruct::BuildStaticStruct_SetDWORD(const StaticStructDef* table, LPBYTE block, SIZE_T fixedSize,
                                                    DWORD id, DWORD value) {
  const Def* row = FindRow(table, id);
  if (row->type != OU_PS_TYPE_DWORD || !FieldFits(row, fixedSize, sizeof(DWORD))) return;
  std::memcpy(block + row->offset, &value, sizeof(value));
}

void COU_PortableStruct::BuildStaticStruct_SetBinary(const StaticStructDef* table, LPBYTE block, SIZE_T fixedSize,
                                                     DWORD id, const BYTE* data, DWORD length, SIZE_T offset) {
  const Def* row = FindRow(table, id);
  if (row->type != OU_PS_TYPE_TEXT && row->type != OU_PS_TYPE_BINARY) return;
  if (!FieldFits(row, fixedSize, sizeof(LPBYTE))) return;
  LPBYTE target = block + offset;
  std::memcpy(block + row->offset, &target, sizeof(target));
  if (length) std::memcpy(target, data, length);
}

LPVOID COU_PortableStruct::BuildStaticStruct(const StaticStructDef* table, SIZE_T fixedSize) const {
  if (!table) return nullptr;
  SIZE_T size = fixedSize;
  for (ULONGLONG at = 0; at < length_; at += OU_PS_ITEM_HEADER + GetDword(buffer_ + at + 8)) {
    DWORD type = GetDword(buffer_ + at);
    if (type == OU_PS_TYPE_TEXT || type == OU_PS_TYPE_BINARY) size += GetDword(buffer_ + at + 8);
  }
  auto block = static_cast<LPBYTE>(HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, size ? size : 1));
  if (!block) return nullptr;
  SIZE_T tail = fixedSize;
  for (ULONGLONG at = 0; at < length_;) {
    const BYTE* item = buffer_ + at;
    DWORD type = GetDword(item), id = GetDword(item + 4), length = GetDword(item + 8);
    if (type == OU_PS_TYPE_DWORD) {
      BuildStaticStruct_SetDWORD(table, block, fixedSize, id, GetDword(item + OU_PS_ITEM_HEADER));
    } else {
      BuildStaticStruct_SetBinary(table, block, fixedSize, id, item + OU_PS_ITEM_HEADER, length, tail);
      tail += length;
    }
    at += OU_PS_ITEM_HEADER + length;
  }
  return block;
}

void COU_PortableStruct::FreeStaticStruct(LPVOID block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}
