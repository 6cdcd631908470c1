// The named-pipe transport: a listener that keeps overlapped pipe instances waiting and serves each
// connected client on a worker thread of its own, and the client calls that open a pipe and exchange
// one message each way.
#pragma once
#include <windows.h>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_records.h"

// Called once per received request (pipe or socket listener), possibly on several threads at once.
// Writes the answer into the reply room, stores its length and returns nonzero to have it sent; 0
// ends the connection.
typedef int(WINAPI* OU_REQUEST_CALLBACK)(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength,
                                         LPBYTE reply, DWORD replyRoom, LPDWORD replyLength, LPVOID callbackValue,
                                         HANDLE stopEvent);

// One wait list holds the stop event, the live instances and the running workers: 64 at most.
#define OU_PIPE_MAX_INSTANCES 63u
#define OU_PIPE_MAX_WORKERS 63u
#define OU_PIPE_PATH_CHARS 260
// A worker ends its connection when no request comes for this long (the client's next send connects
// anew), or when the client has not taken a reply this long after it was written.
#define OU_PIPE_IDLE_DEADLINE_MS 60000u
#define OU_PIPE_REPLY_DEADLINE_MS 10000u
// Connections one client process may hold at once; a further one is closed as it connects.
#define OU_PIPE_CONNECTIONS_PER_PEER 16u

// A pipe instance waiting for (or just connected to) a client. Live while its event exists.
typedef struct OU_PIPE_INSTANCE_tag {
  HANDLE pipe;  // INVALID_HANDLE_VALUE when none
  OVERLAPPED overlapped;
  HANDLE event;  // the overlapped's event: manual reset, created signalled
} OU_PIPE_INSTANCE, *POU_PIPE_INSTANCE;

typedef struct OU_PIPE_SECURITY_tag {
  PSECURITY_DESCRIPTOR descriptor;
  DWORD built;
} OU_PIPE_SECURITY, *POU_PIPE_SECURITY;

typedef struct OU_PIPE_LISTENER_INFO_tag {
  WCHAR pipeName[OU_PIPE_PATH_CHARS];  // the full path, "\\.\pipe\NAME"
  DWORD bufferSize;                    // pipe buffers, the largest request and the reply room
  DWORD defaultTimeout;
  DWORD instanceCount;
  DWORD workerCount;
  POU_PIPE_INSTANCE instances;  // instanceCount records
  HANDLE* workers;              // workerCount slots, NULL = empty
  HANDLE* waitList;             // 1 + workerCount handles
  HANDLE stopEvent;
  OU_REQUEST_CALLBACK callback;
  LPVOID callbackValue;
  DWORD runningWorkers;
  POU_REFCOUNT_ALLOC bufferHeap;  // message buffers of the workers, message objects of the server side
  OU_PIPE_SECURITY security;
  SECURITY_ATTRIBUTES securityAttributes;
  DWORD* workerPeers;  // workerCount slots: the client process each running worker serves
} OU_PIPE_LISTENER_INFO, *POU_PIPE_LISTENER_INFO;

DLLEXPORT POU_PIPE_LISTENER_INFO WINAPI CouPipeListenerInit(LPCWSTR pipeName, DWORD bufferSize, DWORD instanceCount,
                                                            DWORD workerCount, DWORD defaultTimeout,
                                                            HANDLE stopEvent, OU_REQUEST_CALLBACK callback,
                                                            LPVOID callbackValue);
DLLEXPORT BOOL WINAPI CouPipeListenerWaitProc(POU_PIPE_LISTENER_INFO listener);
DLLEXPORT BOOL WINAPI CouPipeListenerDestroy(POU_PIPE_LISTENER_INFO listener, DWORD milliseconds);

DLLEXPORT HANDLE WINAPI CouConnectToServer(LPCWSTR machineName, LPCWSTR pipeName);
DLLEXPORT BOOL WINAPI CouSendData(HANDLE pipe, LPCVOID data, DWORD length);
DLLEXPORT BOOL WINAPI CouRecvData(HANDLE pipe, LPVOID buffer, DWORD length, LPDWORD bytesRead);

// The server service's list of pipes that anonymous network clients may open.
DLLEXPORT BOOL WINAPI CouSetupNullPipe(LPCWSTR pipeName);
DLLEXPORT BOOL WINAPI CouUnsetupNullPipe(LPCWSTR pipeName);
