// Filling and checking the request and reply headers.
#include <cstring>
#include <span>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_records.h"
#include "optionui/runtime/wire_checks.h"

namespace {

template <typename T>
std::span<const uint8_t> BytesOf(const T* header) {
  return {reinterpret_cast<const uint8_t*>(header), sizeof(T)};
}

}  // namespace

DLLEXPORT void WINAPI CouInitMsgHeader(POU_MSG_HEADER header) {
  std::memset(reinterpret_cast<BYTE*>(header) + offsetof(OU_MSG_HEADER, command), 0,
              offsetof(OU_MSG_HEADER, endMagic) - offsetof(OU_MSG_HEADER, command));
  header->magic = OU_MSG_MAGIC;
  header->size = sizeof(OU_MSG_HEADER);
  header->endMagic = OU_MSG_END_MAGIC;
}

DLLEXPORT void WINAPI CouInitMsgResponseHeader(POU_SERVER_REGISTER_RESPONSE header) {
  std::memset(reinterpret_cast<BYTE*>(header) + offsetof(OU_SERVER_REGISTER_RESPONSE, status), 0,
              offsetof(OU_SERVER_REGISTER_RESPONSE, endMagic) - offsetof(OU_SERVER_REGISTER_RESPONSE, status));
  header->magic = OU_RESPONSE_MAGIC;
  header->size = sizeof(OU_SERVER_REGISTER_RESPONSE);
  header->endMagic = OU_RESPONSE_END_MAGIC;
}

DLLEXPORT BOOL WINAPI CouCheckMsgHeader(const OU_MSG_HEADER* header) {
  if (ou::wire::RequestHeaderIntact(BytesOf(header))) return TRUE;
  CouSetLastError(OU_ERR_BAD_HEADER);
  return FALSE;
}

DLLEXPORT BOOL WINAPI CouCheckMsgResponseHeader(const OU_SERVER_REGISTER_RESPONSE* header) {
  if (ou::wire::ReplyHeaderIntact(BytesOf(header))) return TRUE;
  CouSetLastError(OU_ERR_BAD_HEADER);
  return FALSE;
}
