// The socket transport: framed messages over TCP, the client connect, a non-blocking listener with 64
// slots that answers each request on a thread of its own, and the firewall's globally open port.
// A slot that waits too long for a request, for the rest of a frame or for its reply to be taken is
// closed, and one peer address holds at most a few slots: idle or trickling peers cannot starve others.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>

#include "optionui/runtime/ou_pipe.h"

#define OU_SOCK_SLOTS 64
#define OU_SOCK_LISTEN_BACKLOG 64
// A connection waiting this long for its next request is closed.
#define OU_SOCK_IDLE_DEADLINE_MS 300000u
// A frame must be complete, and a reply taken by the client, this long after its first byte.
#define OU_SOCK_FRAME_DEADLINE_MS 10000u
// Connections one peer address may hold; a further one from it takes the place of its longest waiting.
#define OU_SOCK_CONNECTIONS_PER_PEER 16u
// Destroying the listener waits this long for request threads still at work.
#define OU_SOCK_REQUEST_WAIT_MS 10000u

// Slot states of a client connection.
#define OU_SOCK_STATE_HEADER 0u
#define OU_SOCK_STATE_PAYLOAD 1u
#define OU_SOCK_STATE_SENDING 2u

struct OU_SOCK_LISTENER_tag;

typedef struct OU_SOCK_SLOT_tag {
  DWORD listening;  // 1 listening socket, 0 client connection
  SOCKET socket;    // INVALID_SOCKET: the slot is free
  DWORD state;
  DWORD payloadLength;  // the length field of the received frame header
  DWORD received;
  LPBYTE receiveBuffer;  // largest payload + 12, allocated at the first read
  DWORD replyTotal;      // reply length + 12
  DWORD sent;
  LPBYTE replyBuffer;  // frame header, then the reply
  DWORD busy;          // a request thread runs for the slot
  HANDLE requestThread;
  DWORD replyLength;
  SOCKADDR_STORAGE peerAddress;
  DWORD peerAddressLength;
  struct OU_SOCK_LISTENER_tag* owner;
  ULONGLONG since;  // tick count at which the slot began waiting, receiving its frame or sending its reply
} OU_SOCK_SLOT, *POU_SOCK_SLOT;

typedef struct OU_SOCK_LISTENER_tag {
  DWORD running;
  OU_SOCK_SLOT slots[OU_SOCK_SLOTS];
  HANDLE stopEvent;
  DWORD maxPayload;  // the frame length limit and each slot's reply room
  OU_REQUEST_CALLBACK callback;
  LPVOID callbackValue;
} OU_SOCK_LISTENER, *POU_SOCK_LISTENER;

DLLEXPORT BOOL WINAPI CouSockSend(SOCKET s, POU_SOCK_MSG_HEADER header, LPCVOID message, DWORD length);
DLLEXPORT BOOL WINAPI CouSockRecv(SOCKET s, LPVOID buffer, DWORD length, LPDWORD messageLength);
DLLEXPORT SOCKET WINAPI CouSockConnectToServer(LPCWSTR hostName, DWORD port);

DLLEXPORT POU_SOCK_LISTENER WINAPI CouSockListenerInit(DWORD port, DWORD maxPayload, HANDLE stopEvent,
                                                       OU_REQUEST_CALLBACK callback, LPVOID callbackValue);
DLLEXPORT BOOL WINAPI CouSockListenerWaitProc(POU_SOCK_LISTENER listener);
DLLEXPORT void WINAPI CouSockListenerDestroy(POU_SOCK_LISTENER listener);
DLLEXPORT void WINAPI CouSockDumpAddress(LPCWSTR prefix, const SOCKADDR* address, DWORD length);

// The listener binds loopback only, unless this multi-string names the addresses to listen on ("*" for
// every address of the machine).
#define OU_SOCK_SETTINGS_KEY u"SYSTEM\\CurrentControlSet\\Services\\ZpsOuService\\Parameters"
#define OU_SOCK_LISTEN_ADDRESSES u"ListenAddresses"

DLLEXPORT BOOL WINAPI CouSetupFirewallPortOpen(DWORD port, LPCWSTR name);
DLLEXPORT BOOL WINAPI CouSetupFirewallPortClose(DWORD port, LPCWSTR name);
