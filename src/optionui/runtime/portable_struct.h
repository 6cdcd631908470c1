// A growable buffer of typed items (type, identifier, length, data) that one side fills item by item
// and turns into a fixed record with pointers into its variable tail, through a table that maps item
// identifiers to record offsets.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#define OU_PS_TYPE_END 0u
#define OU_PS_TYPE_DWORD 1u
#define OU_PS_TYPE_TEXT 2u  // UTF-16 with its terminator
#define OU_PS_TYPE_BINARY 3u
#define OU_PS_ITEM_HEADER 12u  // type, identifier, length; items lie unaligned one behind the other
#define OU_PS_FIRST_CAPACITY 10240u

// The exported classes of the runtime keep their layout and are visible outside the library.
#define OU_EXPORT_CLASS WINPLAT_EXPORT

class OU_EXPORT_CLASS COU_PortableStruct {
 public:
  // One row of a definition table; a row of type OU_PS_TYPE_END ends the table. Type 1 rows take
  // the DWORD at `offset`; type 2 and 3 rows take a pointer to the data there.
  struct StaticStructDef {
    DWORD type;
    DWORD id;
    ULONGLONG offset;
  };

  COU_PortableStruct();
  ~COU_PortableStruct();
  COU_PortableStruct(const COU_PortableStruct&) = delete;
  COU_PortableStruct& operator=(const COU_PortableStruct& other);

  // FALSE when the buffer could not grow; the items already there stay.
  BOOL Append(DWORD id, DWORD value);
  BOOL Append(DWORD id, LPCWSTR text);
  BOOL Append(DWORD id, LPCVOID data, DWORD length);
  void Clear();

  // One heap block: the fixed record of `fixedSize` bytes, then the variable data; NULL when it
  // cannot be allocated. Released with FreeStaticStruct.
  LPVOID BuildStaticStruct(const StaticStructDef* table, SIZE_T fixedSize) const;
  static void FreeStaticStruct(LPVOID block);

 private:
  BOOL AppendItem(DWORD type, DWORD id, LPCVOID data, DWORD length);
  static void BuildStaticStruct_SetDWORD(const StaticStructDef* table, LPBYTE block, SIZE_T fixedSize, DWORD id,
                                         DWORD value);
  static void BuildStaticStruct_SetBinary(const StaticStructDef* table, LPBYTE block, SIZE_T fixedSize, DWORD id,
                                          const BYTE* data, DWORD length, SIZE_T offset);

  ULONGLONG capacity_;  // bytes allocated
  ULONGLONG length_;    // bytes used
  LPBYTE buffer_;       // none until the first item
};

static_assert(sizeof(COU_PortableStruct::StaticStructDef) == 16);
static_assert(offsetof(COU_PortableStruct::StaticStructDef, offset) == 8);
static_assert(sizeof(COU_PortableStruct) == 24);
