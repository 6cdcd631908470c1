// The string conversions of descriptors and SIDs; every result is a LocalAlloc block for LocalFree.
#include <sddl.h>

#include <cstring>

#include "base/api_edge.h"
#include "base/utf16.h"
#include "core/codepage_text.h"
#include "security/sddl_parse.h"

namespace {

using namespace winplat::security;

BOOL fail(DWORD error) {
  ::SetLastError(error);
  return FALSE;
}

void* local_copy(const void* bytes, size_t size) {
  void* block = ::LocalAlloc(LMEM_FIXED, size);
  if (block) std::memcpy(block, bytes, size);
  return block;
}

BOOL descriptor_from_string(std::u16string_view text, DWORD revision, PSECURITY_DESCRIPTOR* out, PULONG size) {
  if (revision != SDDL_REVISION_1) return fail(ERROR_UNKNOWN_REVISION);
  auto d = parse_sddl(text);
  if (!d) return fail(ERROR_INVALID_PARAMETER);
  std::vector<BYTE> bytes = to_self_relative(*d);
  void* block = local_copy(bytes.data(), bytes.size());
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  *out = block;
  if (size) *size = static_cast<ULONG>(bytes.size());
  return TRUE;
}

std::optional<std::string> sid_text(PSID sid) {
  auto parsed = read_sid(static_cast<const BYTE*>(sid), SECURITY_MAX_SID_SIZE);
  if (!parsed) return std::nullopt;
  return parsed->to_string();
}

BOOL sid_from_string(std::u16string_view text, PSID* out) {
  auto sid = parse_sid_or_alias(text);
  if (!sid) return fail(ERROR_INVALID_SID);
  std::vector<BYTE> bytes = sid->bytes();
  void* block = local_copy(bytes.data(), bytes.size());
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  *out = block;
  return TRUE;
}

}  // namespace

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize) {
  return winplat::edge::call("ConvertStringSecurityDescriptorToSecurityDescriptorW", FALSE, [&]() -> BOOL {
  if (!StringSecurityDescriptor || !SecurityDescriptor) return fail(ERROR_INVALID_PARAMETER);
  return descriptor_from_string(winplat::wview(StringSecurityDescriptor), StringSDRevision, SecurityDescriptor,
                                SecurityDescriptorSize);
  });
}

BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorA(LPCSTR StringSecurityDescriptor,
                                                                 DWORD StringSDRevision,
                                                                 PSECURITY_DESCRIPTOR* SecurityDescriptor,
                                                                 PULONG SecurityDescriptorSize) {
  return winplat::edge::call("ConvertStringSecurityDescriptorToSecurityDescriptorA", FALSE, [&]() -> BOOL {
  if (!StringSecurityDescriptor || !SecurityDescriptor) return fail(ERROR_INVALID_PARAMETER);
  return descriptor_from_string(winplat::codepage::to_wide(StringSecurityDescriptor), StringSDRevision,
                                SecurityDescriptor, SecurityDescriptorSize);
  });
}

BOOL WINAPI ConvertSidToStringSidW(PSID Sid, LPWSTR* StringSid) {
  return winplat::edge::call("ConvertSidToStringSidW", FALSE, [&]() -> BOOL {
  if (!Sid || !StringSid) return fail(ERROR_INVALID_PARAMETER);
  auto text = sid_text(Sid);
  if (!text) return fail(ERROR_INVALID_SID);
  std::u16string wide = winplat::from_utf8(*text);
  void* block = local_copy(wide.c_str(), (wide.size() + 1) * sizeof(WCHAR));
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  *StringSid = static_cast<LPWSTR>(block);
  return TRUE;
  });
}

BOOL WINAPI ConvertSidToStringSidA(PSID Sid, LPSTR* StringSid) {
  return winplat::edge::call("ConvertSidToStringSidA", FALSE, [&]() -> BOOL {
  if (!Sid || !StringSid) return fail(ERROR_INVALID_PARAMETER);
  auto text = sid_text(Sid);
  if (!text) return fail(ERROR_INVALID_SID);
  void* block = local_copy(text->c_str(), text->size() + 1);
  if (!block) return fail(ERROR_NOT_ENOUGH_MEMORY);
  *StringSid = static_cast<LPSTR>(block);
  return TRUE;
  });
}

BOOL WINAPI ConvertStringSidToSidW(LPCWSTR StringSid, PSID* Sid) {
  return winplat::edge::call("ConvertStringSidToSidW", FALSE, [&]() -> BOOL {
  if (!StringSid || !Sid) return fail(ERROR_INVALID_PARAMETER);
  return sid_from_string(winplat::wview(StringSid), Sid);
  });
}

BOOL WINAPI ConvertStringSidToSidA(LPCSTR StringSid, PSID* Sid) {
  return winplat::edge::call("ConvertStringSidToSidA", FALSE, [&]() -> BOOL {
  if (!StringSid || !Sid) return fail(ERROR_INVALID_PARAMETER);
  return sid_from_string(winplat::codepage::to_wide(StringSid), Sid);
  });
}
