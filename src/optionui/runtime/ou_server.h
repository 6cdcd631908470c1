// The server side of the Option UI session protocol: a process registers a named server with the
// broker, listens on the private pipe the broker hands out and passes each request to the application,
// by calling a function on a thread of its own or by sending a window message. The application answers
// each request once and closes it once.
#pragma once
#include <windows.h>

#include <cstddef>

#include "optionui/runtime/ou_pipe.h"

#define OU_CALLBACK_NONE 0u
#define OU_CALLBACK_MESSAGE 1u
#define OU_CALLBACK_WINDOW 2u

#define OU_BROKER_PIPE_NAME u"ZpsOuServiceORBELLSPipe"

// The server's listener: one request fits a pipe buffer; the reply room behind the reply header.
#define OU_SERVER_PIPE_BUFFER 4920u
#define OU_SERVER_PIPE_INSTANCES 2u
#define OU_SERVER_PIPE_WORKERS 8u
#define OU_SERVER_PIPE_TIMEOUT 10000u
#define OU_SERVER_REPLY_ROOM (OU_SERVER_PIPE_BUFFER - sizeof(OU_SERVER_REGISTER_RESPONSE))

// What CouServerProcEx answers, whatever it is asked.
#define OU_SERVER_PROC_EX_RESULT 5678u
#define OU_SERVER_PROC_FAILED 0xFFFFFFFFu

struct OU_SERVER_INFO_tag;
struct OU_MESSAGE_INFO_tag;

// Called once per request on a thread of its own; its result is not used.
typedef void(WINAPI* OU_MESSAGE_CALLBACK)(struct OU_SERVER_INFO_tag* server, struct OU_MESSAGE_INFO_tag* message,
                                          LPVOID callbackValue, LPBYTE payload, DWORD payloadLength);

typedef struct OU_SERVER_INFO_tag {
  DWORD signature;
  DWORD size;
  WCHAR name[OU_SERVER_NAME_CHARS];
  DWORD callbackMode;
  OU_MESSAGE_CALLBACK messageCallback;
  LPVOID callbackValue;
  DWORD windowMessage;
  HWND window;
  WCHAR pipeName[OU_PIPE_NAME_CHARS];
  POU_PIPE_LISTENER_INFO listener;
  HANDLE stopEvent;  // manual reset
  HANDLE listenThread;
  CRITICAL_SECTION lock;  // the callback fields; one non-posted request at a time
  DWORD lockReady;
  DWORD reserved;
  DWORD endSignature;
  DWORD reserved2;
} OU_SERVER_INFO, *POU_SERVER_INFO;

static_assert(sizeof(OU_SERVER_INFO) == OU_SERVER_INFO_SIZE);
static_assert(offsetof(OU_SERVER_INFO, endSignature) == OU_SERVER_END_OFFSET);
static_assert(offsetof(OU_SERVER_INFO, name) == 8 && offsetof(OU_SERVER_INFO, callbackMode) == 140);
static_assert(offsetof(OU_SERVER_INFO, messageCallback) == 144 && offsetof(OU_SERVER_INFO, window) == 168);
static_assert(offsetof(OU_SERVER_INFO, pipeName) == 176 && offsetof(OU_SERVER_INFO, listener) == 696);
static_assert(offsetof(OU_SERVER_INFO, lock) == 720 && offsetof(OU_SERVER_INFO, lockReady) == 760);

typedef struct OU_MESSAGE_INFO_tag {
  DWORD signature;
  DWORD size;
  POU_SERVER_INFO server;
  LPVOID callbackValue;
  LPBYTE payload;  // the message's own copy of the request payload
  DWORD payloadLength;
  LPBYTE replyRoom;  // the message's own reply block; NULL for a posted request
  DWORD replyRoomSize;
  DWORD replyLength;
  LPBYTE requestBuffer;  // the block that holds the payload copy
  HANDLE replyEvent;     // signalled when answered or closed
  POU_PIPE_CLINENT_INFO client;
  DWORD endSignature;
} OU_MESSAGE_INFO, *POU_MESSAGE_INFO;

static_assert(sizeof(OU_MESSAGE_INFO) == OU_MESSAGE_INFO_SIZE);
static_assert(offsetof(OU_MESSAGE_INFO, endSignature) == OU_MESSAGE_END_OFFSET);
static_assert(offsetof(OU_MESSAGE_INFO, server) == 8 && offsetof(OU_MESSAGE_INFO, payloadLength) == 32);
static_assert(offsetof(OU_MESSAGE_INFO, replyRoom) == 40 && offsetof(OU_MESSAGE_INFO, replyLength) == 52);
static_assert(offsetof(OU_MESSAGE_INFO, requestBuffer) == 56 && offsetof(OU_MESSAGE_INFO, client) == 72);

// Window delivery: lParam points at this record, wParam is its size.
typedef struct OU_WINDOW_DELIVERY_tag {
  POU_MESSAGE_INFO message;
  LPBYTE payload;
  DWORD payloadLength;
} OU_WINDOW_DELIVERY, *POU_WINDOW_DELIVERY;

static_assert(sizeof(OU_WINDOW_DELIVERY) == 24 && offsetof(OU_WINDOW_DELIVERY, payloadLength) == 16);

DLLEXPORT POU_SERVER_INFO WINAPI RtouInitServerW(LPCWSTR serverName);
DLLEXPORT POU_SERVER_INFO WINAPI RtouInitServerA(LPCSTR serverName);
DLLEXPORT BOOL WINAPI RtouSetMessageCallback(POU_SERVER_INFO server, OU_MESSAGE_CALLBACK callback,
                                             LPVOID callbackValue);
DLLEXPORT BOOL WINAPI RtouSetWindowCallback(POU_SERVER_INFO server, HWND window, UINT windowMessage);
DLLEXPORT BOOL WINAPI RtouResponseMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPCVOID reply,
                                          DWORD replyLength);
DLLEXPORT BOOL WINAPI RtouCloseMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO message);
DLLEXPORT BOOL WINAPI RtouCloseServer(POU_SERVER_INFO server);
DLLEXPORT BOOL WINAPI RtouGetSockClientAddressW(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPWSTR text,
                                                DWORD chars);
DLLEXPORT BOOL WINAPI RtouGetSockClientAddressA(POU_SERVER_INFO server, POU_MESSAGE_INFO message, LPSTR text,
                                                DWORD chars);
DLLEXPORT DWORD WINAPI CouCallServerProcEx(DWORD code);
DLLEXPORT DWORD WINAPI CouServerProcEx(DWORD code);
// The listener's request callback of every server.
DLLEXPORT int WINAPI CouServerRequestProc(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength,
                                          LPBYTE reply, DWORD replyRoom, LPDWORD replyLength, LPVOID server,
                                          HANDLE stopEvent);
