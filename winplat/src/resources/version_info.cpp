// GetFileVersionInfoSizeW/A, GetFileVersionInfoW/A, VerQueryValueW/A.
#include <windows.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "modules/api_edge.h"
#include "resources/resource_blob.h"
#include "resources/version_block.h"
#include "resources/version_file.h"

using winplat::modules::fail;
namespace res = winplat::resources;

namespace {

// Follows the UTF-16 block Windows also puts in the buffer: the ANSI copies of texts live past it.
constexpr char kAnsiMarker[4] = {'F', 'E', '2', 'X'};

size_t align4(size_t n) { return (n + 3) & ~size_t(3); }

DWORD info_size(LPCWSTR file) {
  if (!file) return fail<DWORD>(0, ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> block;
  if (DWORD err = res::read_version_resource(winplat::wview(file), block); err != ERROR_SUCCESS)
    return fail<DWORD>(0, err);
  return res::version_buffer_size(block.size());
}

BOOL info(LPCWSTR file, DWORD size, LPVOID data) {
  if (!file || !data) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
  std::vector<uint8_t> block;
  if (DWORD err = res::read_version_resource(winplat::wview(file), block); err != ERROR_SUCCESS)
    return fail<BOOL>(FALSE, err);
  std::vector<uint8_t> full(res::version_buffer_size(block.size()), 0);
  std::memcpy(full.data(), block.data(), block.size());
  size_t n = std::min<size_t>(size, full.size());
  // The ANSI area is usable only when the whole buffer is there.
  if (n == full.size()) std::memcpy(full.data() + align4(block.size()), kAnsiMarker, sizeof kAnsiMarker);
  // A short buffer gets the start of the information, as on Windows; the root length is cut so that
  // queries (and the marker check) stay inside what was copied.
  if (n < align4(block.size()) + sizeof kAnsiMarker && n >= 2) {
    uint16_t cut = static_cast<uint16_t>(n >= 4 ? (n - 4) & ~size_t(3) : 0);
    full[0] = static_cast<uint8_t>(cut);
    full[1] = static_cast<uint8_t>(cut >> 8);
  }
  std::memcpy(data, full.data(), n);
  return TRUE;
}

// The resource part of a buffer filled by GetFileVersionInfo: the root block's wLength bytes.
std::span<const uint8_t> root_span(LPCVOID block) {
  const auto* p = static_cast<const uint8_t*>(block);
  return std::span<const uint8_t>(p, winplat::rsrc::get16(p));
}

BOOL query(LPCVOID block, std::u16string_view sub, LPVOID* out, PUINT len, bool ansi) {
  if (!block || !out || !len) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
  *out = nullptr;
  *len = 0;
  auto data = root_span(block);
  auto found = res::find_version_value(data, sub);
  if (!found) return fail<BOOL>(FALSE, ERROR_RESOURCE_TYPE_NOT_FOUND);
  auto* base = const_cast<uint8_t*>(static_cast<const uint8_t*>(block));
  *out = base + found->value_offset;
  *len = found->value_length;
  if (!ansi || found->type != 1 || found->value_length == 0) return TRUE;
  // VerQueryValueA: the text in the ANSI code page, written to the mirror area past the marker.
  size_t mirror = align4(data.size());
  if (std::memcmp(base + mirror, kAnsiMarker, sizeof kAnsiMarker) != 0) return fail<BOOL>(FALSE, ERROR_INVALID_DATA);
  std::u16string text(found->value_length, u'\0');
  std::memcpy(text.data(), base + found->value_offset, found->value_bytes);
  while (!text.empty() && text.back() == u'\0') text.pop_back();
  size_t room = found->value_bytes;
  if (room == 0) return fail<BOOL>(FALSE, ERROR_INVALID_DATA);
  char* dst = reinterpret_cast<char*>(base + mirror + 4 + found->value_offset);
  auto fit = winplat::codepage::narrow_into(text, dst, room);
  *out = dst;
  *len = static_cast<UINT>(fit.bytes + 1);
  return TRUE;
}

}  // namespace

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR lptstrFilename, LPDWORD lpdwHandle) {
  return winplat::edge::call("GetFileVersionInfoSizeW", DWORD{0}, [&]() -> DWORD {
    if (lpdwHandle) *lpdwHandle = 0;
    return info_size(lptstrFilename);
  });
}

WINBASEAPI DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR lptstrFilename, LPDWORD lpdwHandle) {
  return winplat::edge::call("GetFileVersionInfoSizeA", DWORD{0}, [&]() -> DWORD {
    if (lpdwHandle) *lpdwHandle = 0;
    if (!lptstrFilename) return fail<DWORD>(0, ERROR_INVALID_PARAMETER);
    return info_size(winplat::codepage::to_wide(lptstrFilename).c_str());
  });
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoW(LPCWSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  return winplat::edge::call("GetFileVersionInfoW", FALSE, [&] { return info(lptstrFilename, dwLen, lpData); });
}

WINBASEAPI BOOL WINAPI GetFileVersionInfoA(LPCSTR lptstrFilename, DWORD, DWORD dwLen, LPVOID lpData) {
  return winplat::edge::call("GetFileVersionInfoA", FALSE, [&]() -> BOOL {
    if (!lptstrFilename) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    return info(winplat::codepage::to_wide(lptstrFilename).c_str(), dwLen, lpData);
  });
}

WINBASEAPI BOOL WINAPI VerQueryValueW(LPCVOID pBlock, LPCWSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  return winplat::edge::call("VerQueryValueW", FALSE, [&]() -> BOOL {
    if (!lpSubBlock) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    return query(pBlock, winplat::wview(lpSubBlock), lplpBuffer, puLen, false);
  });
}

WINBASEAPI BOOL WINAPI VerQueryValueA(LPCVOID pBlock, LPCSTR lpSubBlock, LPVOID* lplpBuffer, PUINT puLen) {
  return winplat::edge::call("VerQueryValueA", FALSE, [&]() -> BOOL {
    if (!lpSubBlock) return fail<BOOL>(FALSE, ERROR_INVALID_PARAMETER);
    return query(pBlock, winplat::codepage::to_wide(lpSubBlock), lplpBuffer, puLen, true);
  });
}
