// Windows Sockets 2 TCP/IP additions: name and address resolution, address text, IPv6 options.
#pragma once
#include "winsock2.h"

#define IPV6_V6ONLY 27
#define IP_TTL 4

// getaddrinfo errors are Windows Sockets error numbers.
#define EAI_AGAIN WSATRY_AGAIN
#define EAI_BADFLAGS WSAEINVAL
#define EAI_FAIL WSANO_RECOVERY
#define EAI_FAMILY WSAEAFNOSUPPORT
#define EAI_MEMORY WSA_NOT_ENOUGH_MEMORY
#define EAI_NONAME WSAHOST_NOT_FOUND
#define EAI_NODATA EAI_NONAME
#define EAI_SERVICE WSATYPE_NOT_FOUND
#define EAI_SOCKTYPE WSAESOCKTNOSUPPORT

#define INET_ADDRSTRLEN 22
#define INET6_ADDRSTRLEN 65

#define IN6ADDR_ANY_INIT                                 \
  {                                                      \
    {                                                    \
      { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 } \
    }                                                    \
  }
#define IN6ADDR_LOOPBACK_INIT                            \
  {                                                      \
    {                                                    \
      { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1 } \
    }                                                    \
  }
// Constants of this header only (no symbol), so they never stand in for the C library's data.
constexpr IN6_ADDR in6addr_any = IN6ADDR_ANY_INIT;
constexpr IN6_ADDR in6addr_loopback = IN6ADDR_LOOPBACK_INIT;

typedef ADDRINFOA* LPADDRINFO;

WINBASEAPI INT WINAPI getaddrinfo(PCSTR pNodeName, PCSTR pServiceName, const ADDRINFOA* pHints, PADDRINFOA* ppResult)
    WINPLAT_WS2_SYMBOL(getaddrinfo);
WINBASEAPI void WINAPI freeaddrinfo(PADDRINFOA pAddrInfo) WINPLAT_WS2_SYMBOL(freeaddrinfo);
WINBASEAPI INT WINAPI GetAddrInfoW(PCWSTR pNodeName, PCWSTR pServiceName, const ADDRINFOW* pHints,
                                   PADDRINFOW* ppResult);
WINBASEAPI void WINAPI FreeAddrInfoW(PADDRINFOW pAddrInfo);
WINBASEAPI INT WINAPI getnameinfo(const SOCKADDR* pSockaddr, int SockaddrLength, PCHAR pNodeBuffer,
                                  DWORD NodeBufferSize, PCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags)
    WINPLAT_WS2_SYMBOL(getnameinfo);
WINBASEAPI INT WINAPI GetNameInfoW(const SOCKADDR* pSockaddr, int SockaddrLength, PWCHAR pNodeBuffer,
                                   DWORD NodeBufferSize, PWCHAR pServiceBuffer, DWORD ServiceBufferSize, INT Flags);

WINBASEAPI INT WINAPI inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) WINPLAT_WS2_SYMBOL(inet_pton);
WINBASEAPI INT WINAPI InetPtonW(INT Family, PCWSTR pszAddrString, PVOID pAddrBuf);
WINBASEAPI PCSTR WINAPI inet_ntop(INT Family, const VOID* pAddr, PSTR pStringBuf, size_t StringBufSize)
    WINPLAT_WS2_SYMBOL(inet_ntop);
WINBASEAPI PCWSTR WINAPI InetNtopW(INT Family, const VOID* pAddr, PWSTR pStringBuf, size_t StringBufSize);
