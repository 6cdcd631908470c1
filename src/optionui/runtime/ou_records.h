// The records of the Option UI session protocol: the request header, the reply header and the socket
// frame header as they travel (little-endian, fixed offsets), the request-origin record a listener
// hands to its callback, and the signatures of the library's handle objects.
#pragma once
#include <windows.h>

#include <cstddef>

// A request is one pipe message (or socket frame): this header, then 1..4096 payload bytes for
// command 0, nothing for commands 1..3.
#define OU_MSG_MAGIC 0x9AC10500u
#define OU_MSG_END_MAGIC 0x9AC20500u
#define OU_MSG_CMD_MESSAGE 0u
#define OU_MSG_CMD_REGISTER 1u
#define OU_MSG_CMD_UNREGISTER 2u
#define OU_MSG_CMD_SERVER_PROC 3u
#define OU_MSG_FLAG_TIMEOUT 4u
#define OU_SERVER_NAME_CHARS 65
#define OU_USER_NAME_CHARS 260
#define OU_CLIENT_ADDRESS_BYTES 128

typedef struct OU_MSG_HEADER_tag {
  DWORD magic;
  DWORD size;
  DWORD command;
  DWORD processId;
  DWORD postFlag;
  WCHAR serverName[OU_SERVER_NAME_CHARS];
  WCHAR userName[OU_USER_NAME_CHARS];
  WORD reserved;
  DWORD timeout;
  DWORD flags;
  DWORD replyCapacity;
  DWORD procedureCode;
  BYTE clientAddress[OU_CLIENT_ADDRESS_BYTES];
  DWORD clientAddressLength;
  DWORD endMagic;
} OU_MSG_HEADER, *POU_MSG_HEADER;

static_assert(sizeof(OU_MSG_HEADER) == 824);
static_assert(offsetof(OU_MSG_HEADER, size) == 4 && offsetof(OU_MSG_HEADER, command) == 8);
static_assert(offsetof(OU_MSG_HEADER, processId) == 12 && offsetof(OU_MSG_HEADER, postFlag) == 16);
static_assert(offsetof(OU_MSG_HEADER, serverName) == 20 && offsetof(OU_MSG_HEADER, userName) == 150);
static_assert(offsetof(OU_MSG_HEADER, reserved) == 670 && offsetof(OU_MSG_HEADER, timeout) == 672);
static_assert(offsetof(OU_MSG_HEADER, flags) == 676 && offsetof(OU_MSG_HEADER, replyCapacity) == 680);
static_assert(offsetof(OU_MSG_HEADER, procedureCode) == 684 && offsetof(OU_MSG_HEADER, clientAddress) == 688);
static_assert(offsetof(OU_MSG_HEADER, clientAddressLength) == 816 && offsetof(OU_MSG_HEADER, endMagic) == 820);

// The answer to every command: this header, then the reply payload for a command 0 that was not posted.
#define OU_RESPONSE_MAGIC 0x9AC30500u
#define OU_RESPONSE_END_MAGIC 0x9AC40500u
#define OU_PIPE_NAME_CHARS 260

typedef struct OU_SERVER_REGISTER_RESPONSE_tag {
  DWORD magic;
  DWORD size;
  DWORD status;
  WCHAR name[OU_PIPE_NAME_CHARS];
  DWORD endMagic;
} OU_SERVER_REGISTER_RESPONSE, *POU_SERVER_REGISTER_RESPONSE;

static_assert(sizeof(OU_SERVER_REGISTER_RESPONSE) == 536);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, size) == 4);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, status) == 8);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, name) == 12);
static_assert(offsetof(OU_SERVER_REGISTER_RESPONSE, endMagic) == 532);

// Every message over TCP, in both directions, is one frame: this header, then the message.
#define OU_SOCK_MAGIC 0x12345C5Cu
#define OU_SOCK_PORT 29107u

typedef struct OU_SOCK_MSG_HEADER_tag {
  DWORD magic;
  DWORD headerSize;
  DWORD length;
} OU_SOCK_MSG_HEADER, *POU_SOCK_MSG_HEADER;

static_assert(sizeof(OU_SOCK_MSG_HEADER) == 12);
static_assert(offsetof(OU_SOCK_MSG_HEADER, headerSize) == 4 && offsetof(OU_SOCK_MSG_HEADER, length) == 8);

// Sizes that follow from the headers: the largest request (a server's pipe buffer), the most reply
// payload a server can answer, and a client's message buffer (frame + request header + payload).
#define OU_MAX_PAYLOAD 4096u
#define OU_MAX_REQUEST (sizeof(OU_MSG_HEADER) + OU_MAX_PAYLOAD)
#define OU_MAX_SERVER_REPLY_PAYLOAD (OU_MAX_REQUEST - sizeof(OU_SERVER_REGISTER_RESPONSE))
#define OU_CLIENT_MESSAGE_BUFFER (sizeof(OU_SOCK_MSG_HEADER) + OU_MAX_REQUEST)
static_assert(OU_MAX_REQUEST == 4920 && OU_MAX_SERVER_REPLY_PAYLOAD == 4384 && OU_CLIENT_MESSAGE_BUFFER == 4932);

// Where a request came from, as a listener hands it to its callback. socketFlag 1: the address is the
// TCP peer's (a sockaddr_storage image, addressLength bytes valid). socketFlag 0 with addressLength 0:
// a pipe client; its address bytes then carry OU_PIPE_PEER (below) when the listener knows the peer.
typedef struct alignas(8) OU_PIPE_CLINENT_INFO_tag {
  DWORD socketFlag;
  DWORD reserved;
  BYTE address[OU_CLIENT_ADDRESS_BYTES];
  DWORD addressLength;
} OU_PIPE_CLINENT_INFO, *POU_PIPE_CLINENT_INFO;

static_assert(sizeof(OU_PIPE_CLINENT_INFO) == 144);
static_assert(offsetof(OU_PIPE_CLINENT_INFO, address) == 8 && offsetof(OU_PIPE_CLINENT_INFO, addressLength) == 136);

// The pipe client's identity in the address bytes of a pipe client record. The family word stays 0
// (AF_UNSPEC) so nobody mistakes it for a socket address; kind 1 says the ids below are the peer's.
#define OU_PIPE_PEER_KIND 1u
typedef struct OU_PIPE_PEER_tag {
  WORD family;
  WORD kind;
  DWORD processId;
  DWORD sessionId;
} OU_PIPE_PEER, *POU_PIPE_PEER;
static_assert(sizeof(OU_PIPE_PEER) == 12 && offsetof(OU_PIPE_PEER, processId) == 4 &&
              offsetof(OU_PIPE_PEER, sessionId) == 8);

// Handle objects start with a signature and their size and end with a second signature.
#define OU_SERVER_SIGNATURE 0x12341001u
#define OU_SERVER_END_SIGNATURE 0x12341002u
#define OU_SERVER_INFO_SIZE 776u
#define OU_SERVER_END_OFFSET 768u
#define OU_MESSAGE_SIGNATURE 0x12341003u
#define OU_MESSAGE_END_SIGNATURE 0x12341004u
#define OU_MESSAGE_INFO_SIZE 88u
#define OU_MESSAGE_END_OFFSET 80u
#define OU_SESSION_SIGNATURE 0x12342001u
#define OU_SESSION_END_SIGNATURE 0x12342002u
#define OU_SESSION_INFO_SIZE 1768u
#define OU_SESSION_END_OFFSET 1764u

// Header helpers: fill or check the magic words and the size. They neither start the library nor check
// their pointer; a failed check sets OU_ERR_BAD_HEADER.
DLLEXPORT void WINAPI CouInitMsgHeader(POU_MSG_HEADER header);
DLLEXPORT void WINAPI CouInitMsgResponseHeader(POU_SERVER_REGISTER_RESPONSE header);
DLLEXPORT BOOL WINAPI CouCheckMsgHeader(const OU_MSG_HEADER* header);
DLLEXPORT BOOL WINAPI CouCheckMsgResponseHeader(const OU_SERVER_REGISTER_RESPONSE* header);
