// Fields of a trusted DEVMODE reached by offset, for the per-model tables of settings.
#pragma once
#include <cstring>
#include <span>

#include <windows.h>

#include "driver/common/byte_reader.h"
#include "driver/common/private_devmode.h"

inline std::span<const BYTE> DevModeBytesOf(const PRIVATE_DEVMODE& dm) {
  return {reinterpret_cast<const BYTE*>(&dm), sizeof(dm)};
}

// A 1-byte field reads unsigned, 2- and 4-byte fields signed.
inline INT32 LoadField(const PRIVATE_DEVMODE& dm, UINT16 offset, UINT8 width) {
  const BYTE* p = reinterpret_cast<const BYTE*>(&dm) + offset;
  if (width == 1) return *p;
  if (width == 2) {
    INT16 v;
    std::memcpy(&v, p, sizeof(v));
    return v;
  }
  INT32 v;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

inline void StoreField(PRIVATE_DEVMODE& dm, UINT16 offset, UINT8 width, INT32 value) {
  BYTE* p = reinterpret_cast<BYTE*>(&dm) + offset;
  if (width == 1) {
    *p = static_cast<BYTE>(value);
  } else if (width == 2) {
    INT16 v = static_cast<INT16>(value);
    std::memcpy(p, &v, sizeof(v));
  } else {
    std::memcpy(p, &value, sizeof(value));
  }
}

template <size_t N>
void StoreDefaults(PRIVATE_DEVMODE& dm, const std::array<DEVMODE_FIELD_DEFAULT, N>& defaults) {
  for (const DEVMODE_FIELD_DEFAULT& d : defaults) StoreField(dm, d.offset, d.width, d.value);
}

// Takes each field of the caller's copy that lies in its range.
inline void TakeInRange(PRIVATE_DEVMODE& merged, const PRIVATE_DEVMODE& caller, std::span<const DEVMODE_FIELD_RULE> rules) {
  for (const DEVMODE_FIELD_RULE& r : rules) {
    INT32 v = LoadField(caller, r.offset, r.width);
    if (v >= r.min && v <= r.max) StoreField(merged, r.offset, r.width, v);
  }
}

// Puts the fallback's value in each field of dm that lies outside its range.
inline void KeepInRange(PRIVATE_DEVMODE& dm, const PRIVATE_DEVMODE& fallback, std::span<const DEVMODE_FIELD_RULE> rules) {
  for (const DEVMODE_FIELD_RULE& r : rules) {
    INT32 v = LoadField(dm, r.offset, r.width);
    if (v < r.min || v > r.max) StoreField(dm, r.offset, r.width, LoadField(fallback, r.offset, r.width));
  }
}

#define DEVMODE_FIELD(name) static_cast<UINT16>(offsetof(PRIVATE_DEVMODE, name)), \
                            static_cast<UINT8>(sizeof(PRIVATE_DEVMODE::name))
