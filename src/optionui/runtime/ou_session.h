// The client side of the Option UI session protocol: a session to a named server on this machine
// (through the broker pipe) or on another machine (TCP to that machine's broker), one request-reply
// exchange at a time over the connection it keeps open.
#pragma once
#include <windows.h>
#include <winsock2.h>
#include <winspool.h>

#include <cstddef>

#include "optionui/runtime/ou_core.h"
#include "optionui/runtime/ou_records.h"

#define OU_MACHINE_NAME_CHARS 260
#define OU_PRINTER_NAME_CHARS 260
#define OU_SESSION_NO_TIMEOUT 0xFFFFFFFFu

typedef struct OU_SESSION_INFO_tag {
  DWORD signature;
  DWORD size;
  WCHAR serverName[OU_SERVER_NAME_CHARS];
  DWORD flags;
  WCHAR printerName[OU_PRINTER_NAME_CHARS];
  WCHAR userName[OU_USER_NAME_CHARS];
  WCHAR machineName[OU_MACHINE_NAME_CHARS];  // empty: this machine
  DWORD jobId;
  HANDLE pipe;  // INVALID_HANDLE_VALUE when none
  PJOB_INFO_1W job;
  DWORD timeout;
  POU_MSG_HEADER header;  // messageBuffer + 12
  LPBYTE messageBuffer;   // OU_CLIENT_MESSAGE_BUFFER bytes: frame header, request header, payload
  SOCKET socket;          // INVALID_SOCKET when none
  DWORD socketMode;
  DWORD endSignature;
} OU_SESSION_INFO, *POU_SESSION_INFO;

static_assert(sizeof(OU_SESSION_INFO) == OU_SESSION_INFO_SIZE);
static_assert(offsetof(OU_SESSION_INFO, endSignature) == OU_SESSION_END_OFFSET);
static_assert(offsetof(OU_SESSION_INFO, flags) == 140 && offsetof(OU_SESSION_INFO, printerName) == 144);
static_assert(offsetof(OU_SESSION_INFO, userName) == 664 && offsetof(OU_SESSION_INFO, machineName) == 1184);
static_assert(offsetof(OU_SESSION_INFO, jobId) == 1704 && offsetof(OU_SESSION_INFO, pipe) == 1712);
static_assert(offsetof(OU_SESSION_INFO, timeout) == 1728 && offsetof(OU_SESSION_INFO, messageBuffer) == 1744);
static_assert(offsetof(OU_SESSION_INFO, socket) == 1752 && offsetof(OU_SESSION_INFO, socketMode) == 1760);

DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionByAddrW(LPCWSTR serverName, DWORD flags, LPCWSTR machineName,
                                                         LPCWSTR userName);
DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionByAddrA(LPCSTR serverName, DWORD flags, LPCSTR machineName,
                                                         LPCSTR userName);
DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionW(LPCWSTR serverName, DWORD flags, LPCWSTR printerName, DWORD jobId);
DLLEXPORT POU_SESSION_INFO WINAPI RtouOpenSessionA(LPCSTR serverName, DWORD flags, LPCSTR printerName, DWORD jobId);
DLLEXPORT BOOL WINAPI RtouSendMessage(POU_SESSION_INFO session, LPCVOID request, DWORD requestLength, LPVOID reply,
                                      DWORD replyCapacity, LPDWORD replyLength);
DLLEXPORT BOOL WINAPI RtouPostMessage(POU_SESSION_INFO session, LPCVOID request, DWORD requestLength);
DLLEXPORT BOOL WINAPI RtouSetTimeout(POU_SESSION_INFO session, DWORD milliseconds);
DLLEXPORT BOOL WINAPI RtouCloseSession(POU_SESSION_INFO session);
// TRUE for NULL, empty or this computer's name (letter case aside).
DLLEXPORT BOOL WINAPI CouIsLocalMachineName(LPCWSTR machineName);

// The printer-manager interface is not provided here: each of these returns 0 with
// OU_ERR_PM_NOT_SUPPORTED and ignores its arguments.
DLLEXPORT DWORD_PTR WINAPI RtouPMCloseEvent(LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMClosePrinterNotification(LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMCloseServerShutdownEvent(LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMFreeJobInfo(LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMFreePrinterInfo(LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetEventInfo(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetJobInfoW(LPVOID, LPVOID, DWORD, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetJobInfoA(LPVOID, LPVOID, DWORD, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterIdW(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterIdA(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterInfoW(LPVOID, LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterInfoA(LPVOID, LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterNameW(LPVOID, LPVOID, LPVOID, DWORD);
DLLEXPORT DWORD_PTR WINAPI RtouPMGetPrinterNameA(LPVOID, LPVOID, LPVOID, DWORD);
DLLEXPORT DWORD_PTR WINAPI RtouPMInitServerW(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMInitServerA(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenEventW(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenEventA(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenServerShutdownEventW(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenServerShutdownEventA(LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenSessionByAddrW(LPVOID, LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMOpenSessionByAddrA(LPVOID, LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMSetPrinterNotificationCallbackW(LPVOID, LPVOID, LPVOID);
DLLEXPORT DWORD_PTR WINAPI RtouPMSetPrinterNotificationCallbackA(LPVOID, LPVOID, LPVOID);
