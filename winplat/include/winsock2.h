// Windows Sockets 2 as winplat provides it: Windows error numbers, the Windows fd_set and timeval, and
// records with their 64-bit Windows layouts.
//
// Several Windows names (select, fd_set, timeval, u_long, gethostname, FD_SET...) are also declared by
// the C library headers that <cstdlib> and <atomic> pull in. Those headers are included first; then
// fd_set, timeval, u_long and gethostname are renamed with macros and the FD_* macros replaced, so what
// follows sees only the Windows forms. Functions whose names the C library also exports are linked under
// winplat_ws2_* symbols, so neither side's callers reach the other's function.
#pragma once
#include <unistd.h>

#include <cstdlib>

#include "windows.h"
#include "ws2def.h"

// Gives a declaration a linker name of its own: # turns the argument into text without expanding
// it as a macro, and the two literals join, so socket links as "winplat_ws2_socket" while callers
// still write socket.
#define WINPLAT_WS2_SYMBOL(name) __asm__("winplat_ws2_" #name)
#define WSAAPI

typedef unsigned char u_char;
typedef unsigned short u_short;
typedef unsigned int u_int;
// From here on the word u_long means winplat_u_long, in the typedef below too, since the C
// library's own u_long is an unsigned long of another width. The C headers have to come before
// this macro: one that declared u_long after it would clash with the typedef.
#define u_long winplat_u_long
typedef ULONG u_long;  // 32 bits, as on Windows

// Unsigned and as wide as a pointer, so a test such as s < 0 can never be true; compare with
// INVALID_SOCKET instead.
typedef UINT_PTR SOCKET;
// ~0 is the int -1, which the cast widens to all 64 bits set, 0xFFFFFFFFFFFFFFFF.
#define INVALID_SOCKET ((SOCKET)(~0))
#define SOCKET_ERROR (-1)

#undef FD_SETSIZE
#define FD_SETSIZE 64
// Renames both the struct tag and the typedef below, so they can stand beside the C library's
// fd_set, a bit mask of another layout.
#define fd_set winplat_fd_set
typedef struct fd_set {
  // The number of slots in use from the start of fd_array; whatever lies beyond it is stale and is
  // not read by the helpers below.
  u_int fd_count;
  SOCKET fd_array[FD_SETSIZE];
} fd_set, FD_SET, *PFD_SET, *LPFD_SET;
// 4 bytes of count, 4 of padding and 64 sockets of 8 bytes give 520. Changing FD_SETSIZE breaks
// this check.
static_assert(sizeof(fd_set) == 520 && offsetof(fd_set, fd_array) == 8);

WINBASEAPI int WINAPI __WSAFDIsSet(SOCKET fd, fd_set* set);

#undef FD_CLR
#undef FD_SET
#undef FD_ISSET
#undef FD_ZERO
// Windows keeps the sockets in an array: FD_SET ignores a socket already present or a full set, and
// FD_CLR moves the later ones down. A set is often declared without an initialiser and only FD_ZERO'd,
// which the compiler cannot always see through.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// Needs a set whose fd_count is already valid, so FD_ZERO comes first. The scan stops at the
// socket's slot, or at fd_count when it is absent.
inline void winplat_fd_set_add(fd_set* set, SOCKET fd) {
  u_int i = 0;
  while (i < set->fd_count && set->fd_array[i] != fd) ++i;
  // With {5, 9} in the set, adding 9 stops at i = 1 and changes nothing; adding 7 stops at i = 2,
  // stores it there and makes the count 3. The second test keeps the write inside the array, so a
  // socket beyond the 64th is dropped without a sign to the caller.
  if (i == set->fd_count && set->fd_count < FD_SETSIZE) set->fd_array[set->fd_count++] = fd;
}
// Removing a socket that is not in the set, or from an empty set, runs the loop out and changes
// nothing.
inline void winplat_fd_set_remove(fd_set* set, SOCKET fd) {
  for (u_int i = 0; i < set->fd_count; ++i) {
    if (set->fd_array[i] != fd) continue;
    // Goes on from the found slot with the same i, so the order of the rest is kept: removing 9
    // from {5, 9, 7} copies 7 into slot 1 and leaves a count of 2. Returning after one match is
    // enough because FD_SET does not store a socket twice.
    for (; i + 1 < set->fd_count; ++i) set->fd_array[i] = set->fd_array[i + 1];
    set->fd_count--;
    return;
  }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
// The casts let callers pass a descriptor of any integer type. As the work is done in a function,
// each argument is evaluated just once.
#define FD_CLR(fd, set) winplat_fd_set_remove((fd_set*)(set), (SOCKET)(fd))
#define FD_SET(fd, set) winplat_fd_set_add((fd_set*)(set), (SOCKET)(fd))
// Resets the count alone; the array keeps its old contents, which is why an uninitialised set is
// usable after this.
#define FD_ZERO(set) (((fd_set*)(set))->fd_count = 0)
#define FD_ISSET(fd, set) __WSAFDIsSet((SOCKET)(fd), (fd_set*)(set))

// Two 32-bit fields, unlike the C library's timeval.
#define timeval winplat_timeval
// The macro above makes this struct winplat_timeval, in later uses of the name as well. With the C
// library's 64-bit fields the size check below would fail.
struct timeval {
  LONG tv_sec;
  // Microseconds, not milliseconds: a wait of 250 ms is tv_sec 0 and tv_usec 250000.
  LONG tv_usec;
};
typedef struct timeval TIMEVAL, *PTIMEVAL, *LPTIMEVAL;
static_assert(sizeof(struct timeval) == 8);

// Unlike timeval this name is not renamed by a macro, so a source file that includes this header
// cannot also take in another definition of struct linger.
struct linger {
  u_short l_onoff;
  u_short l_linger;  // seconds
};
typedef struct linger LINGER, *PLINGER, *LPLINGER;
static_assert(sizeof(LINGER) == 4);

#define WSADESCRIPTION_LEN 256
#define WSASYS_STATUS_LEN 128
// The 64-bit member order, with the pointer ahead of the text arrays. The four 16-bit fields fill
// bytes 0 to 7, the pointer 8 to 15, the description 16 to 272 and the status 273 to 401; padding
// to a multiple of 8 makes 408.
typedef struct WSAData {
  WORD wVersion;
  WORD wHighVersion;
  unsigned short iMaxSockets;
  unsigned short iMaxUdpDg;
  char* lpVendorInfo;
  // The extra byte here and in the next array is for the terminating null.
  char szDescription[WSADESCRIPTION_LEN + 1];
  char szSystemStatus[WSASYS_STATUS_LEN + 1];
} WSADATA, *LPWSADATA;
static_assert(sizeof(WSADATA) == 408 && offsetof(WSADATA, lpVendorInfo) == 8 &&
              offsetof(WSADATA, szDescription) == 16 && offsetof(WSADATA, szSystemStatus) == 273);

// Socket options (level SOL_SOCKET).
#define SO_DEBUG 0x0001
#define SO_ACCEPTCONN 0x0002
// These are the Windows numbers, which differ from the host's: SO_REUSEADDR is 4 here but 2 on
// common Linux systems. An option number must be translated before it goes to a host socket call.
#define SO_REUSEADDR 0x0004
#define SO_KEEPALIVE 0x0008
#define SO_DONTROUTE 0x0010
#define SO_BROADCAST 0x0020
#define SO_USELOOPBACK 0x0040
#define SO_LINGER 0x0080
#define SO_OOBINLINE 0x0100
// The complement of SO_LINGER, as a signed int: ~0x80 is -129. It is an option number of its own,
// not a mask to combine with others.
#define SO_DONTLINGER ((int)(~SO_LINGER))
// Formed the same way from SO_REUSEADDR: ~4 is -5.
#define SO_EXCLUSIVEADDRUSE ((int)(~SO_REUSEADDR))
#define SO_SNDBUF 0x1001
#define SO_RCVBUF 0x1002
#define SO_SNDLOWAT 0x1003
#define SO_RCVLOWAT 0x1004
#define SO_SNDTIMEO 0x1005
#define SO_RCVTIMEO 0x1006
#define SO_ERROR 0x1007
#define SO_TYPE 0x1008

#define SOMAXCONN 0x7fffffff
// Negates the backlog, so a hint of 200 is handed to listen as -200 and can be told from a plain
// count by its sign.
#define SOMAXCONN_HINT(b) (-(b))

#define SD_RECEIVE 0x00
#define SD_SEND 0x01
#define SD_BOTH 0x02

#undef FIONBIO
#undef FIONREAD
#undef SIOCATMARK
// The literal is too large for a signed 32-bit value, so the cast makes it negative, matching the
// LONG that ioctlsocket takes. Without the cast it would be unsigned and would not compile as a
// case label in a switch over a LONG.
#define FIONBIO ((LONG)0x8004667E)
#define FIONREAD ((LONG)0x4004667F)
#define SIOCATMARK ((LONG)0x40047307)

// Error numbers.
#define WSABASEERR 10000
// The numbers are not the host's errno plus WSABASEERR: EAGAIN is 11 on Linux, while
// WSAEWOULDBLOCK is 10035. Converting needs a table or a switch, not an addition.
#define WSAEINTR 10004
#define WSAEBADF 10009
#define WSAEACCES 10013
#define WSAEFAULT 10014
#define WSAEINVAL 10022
#define WSAEMFILE 10024
#define WSAEWOULDBLOCK 10035
#define WSAEINPROGRESS 10036
#define WSAEALREADY 10037
#define WSAENOTSOCK 10038
#define WSAEDESTADDRREQ 10039
#define WSAEMSGSIZE 10040
#define WSAEPROTOTYPE 10041
#define WSAENOPROTOOPT 10042
#define WSAEPROTONOSUPPORT 10043
#define WSAESOCKTNOSUPPORT 10044
#define WSAEOPNOTSUPP 10045
#define WSAEPFNOSUPPORT 10046
#define WSAEAFNOSUPPORT 10047
#define WSAEADDRINUSE 10048
#define WSAEADDRNOTAVAIL 10049
#define WSAENETDOWN 10050
#define WSAENETUNREACH 10051
#define WSAENETRESET 10052
#define WSAECONNABORTED 10053
#define WSAECONNRESET 10054
#define WSAENOBUFS 10055
#define WSAEISCONN 10056
#define WSAENOTCONN 10057
#define WSAESHUTDOWN 10058
#define WSAETOOMANYREFS 10059
#define WSAETIMEDOUT 10060
#define WSAECONNREFUSED 10061
#define WSAELOOP 10062
#define WSAENAMETOOLONG 10063
#define WSAEHOSTDOWN 10064
#define WSAEHOSTUNREACH 10065
#define WSAENOTEMPTY 10066
#define WSAEPROCLIM 10067
#define WSAEUSERS 10068
#define WSAEDQUOT 10069
#define WSAESTALE 10070
#define WSAEREMOTE 10071
#define WSASYSNOTREADY 10091
#define WSAVERNOTSUPPORTED 10092
#define WSANOTINITIALISED 10093
#define WSAEDISCON 10101
#define WSAENOMORE 10102
#define WSAECANCELLED 10103
#define WSAEINVALIDPROCTABLE 10104
#define WSAEINVALIDPROVIDER 10105
#define WSAEPROVIDERFAILEDINIT 10106
#define WSASYSCALLFAILURE 10107
#define WSASERVICE_NOT_FOUND 10108
#define WSATYPE_NOT_FOUND 10109
#define WSA_E_NO_MORE 10110
#define WSA_E_CANCELLED 10111
#define WSAEREFUSED 10112
#define WSAHOST_NOT_FOUND 11001
#define WSATRY_AGAIN 11002
#define WSANO_RECOVERY 11003
#define WSANO_DATA 11004
// This and the next five are plain Windows error codes under a second name, so they lie outside
// the 10000 range and compare equal to their ERROR_ counterparts.
#define WSA_INVALID_HANDLE ERROR_INVALID_HANDLE
#define WSA_INVALID_PARAMETER ERROR_INVALID_PARAMETER
#define WSA_NOT_ENOUGH_MEMORY ERROR_NOT_ENOUGH_MEMORY
// By the Windows convention this means an overlapped operation has started, not failed; the
// buffers and the OVERLAPPED must stay alive until it completes.
#define WSA_IO_PENDING ERROR_IO_PENDING
#define WSA_IO_INCOMPLETE ERROR_IO_INCOMPLETE
#define WSA_OPERATION_ABORTED ERROR_OPERATION_ABORTED

typedef HANDLE WSAEVENT, *LPWSAEVENT;
// Null, not INVALID_HANDLE_VALUE, marks a bad event.
#define WSA_INVALID_EVENT ((WSAEVENT)NULL)
// The same type as OVERLAPPED, so one record passes to socket and file calls without a cast.
typedef OVERLAPPED WSAOVERLAPPED, *LPWSAOVERLAPPED;
typedef void(CALLBACK* LPWSAOVERLAPPED_COMPLETION_ROUTINE)(DWORD dwError, DWORD cbTransferred,
                                                           LPWSAOVERLAPPED lpOverlapped, DWORD dwFlags);
// Declared but not defined here, so callers can pass pointers to it but cannot create one or read
// its members.
typedef struct _WSAPROTOCOL_INFOW WSAPROTOCOL_INFOW, *LPWSAPROTOCOL_INFOW;  // only NULL is accepted
typedef struct _WSAPROTOCOL_INFOA WSAPROTOCOL_INFOA, *LPWSAPROTOCOL_INFOA;
typedef unsigned int GROUP;

#define WSA_FLAG_OVERLAPPED 0x01
#define WSA_FLAG_NO_HANDLE_INHERIT 0x80

typedef struct _flowspec {
  ULONG TokenRate;
  ULONG TokenBucketSize;
  ULONG PeakBandwidth;
  ULONG Latency;
  ULONG DelayVariation;
  ULONG ServiceType;
  ULONG MaxSduSize;
  ULONG MinimumPolicedSize;
} FLOWSPEC, *PFLOWSPEC, *LPFLOWSPEC;
typedef struct _QualityOfService {
  FLOWSPEC SendingFlowspec;
  FLOWSPEC ReceivingFlowspec;
  WSABUF ProviderSpecific;
} QOS, *LPQOS;

// WSAAccept's condition function: CF_ACCEPT takes the connection, CF_REJECT refuses it.
#define CF_ACCEPT 0x0000
#define CF_REJECT 0x0001
#define CF_DEFER 0x0002
// dwCallbackData is the value the caller gave to WSAAccept, passed through so that the condition
// function can reach its own state.
typedef int(CALLBACK* LPCONDITIONPROC)(LPWSABUF lpCallerId, LPWSABUF lpCallerData, LPQOS lpSQOS, LPQOS lpGQOS,
                                       LPWSABUF lpCalleeId, LPWSABUF lpCalleeData, GROUP* g, DWORD_PTR dwCallbackData);

// Comes before the other socket calls. By the Windows convention it returns its error code
// directly, as WSAGetLastError is not yet usable when it fails, and each success is paired with
// one WSACleanup.
WINBASEAPI int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData);
WINBASEAPI int WINAPI WSACleanup(void);
WINBASEAPI int WINAPI WSAGetLastError(void);
WINBASEAPI void WINAPI WSASetLastError(int iError);

WINBASEAPI SOCKET WINAPI socket(int af, int type, int protocol) WINPLAT_WS2_SYMBOL(socket);
// No symbol label here or on the other WSA names: the C library exports nothing called that, so
// there is no clash to avoid.
WINBASEAPI SOCKET WINAPI WSASocketW(int af, int type, int protocol, LPWSAPROTOCOL_INFOW lpProtocolInfo, GROUP g,
                                    DWORD dwFlags);
WINBASEAPI SOCKET WINAPI WSASocketA(int af, int type, int protocol, LPWSAPROTOCOL_INFOA lpProtocolInfo, GROUP g,
                                    DWORD dwFlags);
WINBASEAPI int WINAPI closesocket(SOCKET s);
WINBASEAPI int WINAPI shutdown(SOCKET s, int how) WINPLAT_WS2_SYMBOL(shutdown);
WINBASEAPI int WINAPI bind(SOCKET s, const struct sockaddr* name, int namelen) WINPLAT_WS2_SYMBOL(bind);
WINBASEAPI int WINAPI listen(SOCKET s, int backlog) WINPLAT_WS2_SYMBOL(listen);
// addrlen goes both ways: the room at addr on entry, the size of the peer's address on return.
WINBASEAPI SOCKET WINAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) WINPLAT_WS2_SYMBOL(accept);
WINBASEAPI SOCKET WINAPI WSAAccept(SOCKET s, struct sockaddr* addr, LPINT addrlen, LPCONDITIONPROC lpfnCondition,
                                   DWORD_PTR dwCallbackData);
WINBASEAPI int WINAPI connect(SOCKET s, const struct sockaddr* name, int namelen) WINPLAT_WS2_SYMBOL(connect);
WINBASEAPI int WINAPI send(SOCKET s, const char* buf, int len, int flags) WINPLAT_WS2_SYMBOL(send);
WINBASEAPI int WINAPI recv(SOCKET s, char* buf, int len, int flags) WINPLAT_WS2_SYMBOL(recv);
WINBASEAPI int WINAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen)
    WINPLAT_WS2_SYMBOL(sendto);
WINBASEAPI int WINAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen)
    WINPLAT_WS2_SYMBOL(recvfrom);
WINBASEAPI int WINAPI WSASend(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesSent,
                              DWORD dwFlags, LPWSAOVERLAPPED lpOverlapped,
                              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
// Takes its flags by pointer, where WSASend takes them by value, because they are also a result.
WINBASEAPI int WINAPI WSARecv(SOCKET s, LPWSABUF lpBuffers, DWORD dwBufferCount, LPDWORD lpNumberOfBytesRecvd,
                              LPDWORD lpFlags, LPWSAOVERLAPPED lpOverlapped,
                              LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine);
// argp points to the 32-bit u_long defined above; a pointer to the host's 64-bit unsigned long
// does not match.
WINBASEAPI int WINAPI ioctlsocket(SOCKET s, LONG cmd, u_long* argp);
WINBASEAPI int WINAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen)
    WINPLAT_WS2_SYMBOL(setsockopt);
WINBASEAPI int WINAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen)
    WINPLAT_WS2_SYMBOL(getsockopt);
WINBASEAPI int WINAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) WINPLAT_WS2_SYMBOL(getsockname);
WINBASEAPI int WINAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) WINPLAT_WS2_SYMBOL(getpeername);
// The nfds argument is ignored, as on Windows. A C++ overload beside the C library's select.
WINPLAT_EXPORT int WINAPI select(int nfds, fd_set* readfds, fd_set* writefds, fd_set* exceptfds,
                                 const struct timeval* timeout) WINPLAT_WS2_SYMBOL(select);

// The machine's host name (its computer name).
#define gethostname winplat_ws2_gethostname
// Renamed by a macro instead of a symbol label because unistd.h, included at the top, has already
// declared the C library's function with nearly the same parameters. Calls written after this
// point are renamed too.
WINBASEAPI int WINAPI gethostname(char* name, int namelen);

// Network order is big-endian, so on a little-endian machine port 80 (0x0050) becomes 0x5000.
WINBASEAPI u_short WINAPI htons(u_short hostshort) WINPLAT_WS2_SYMBOL(htons);
WINBASEAPI u_short WINAPI ntohs(u_short netshort) WINPLAT_WS2_SYMBOL(ntohs);
// Works on exactly 32 bits: on a little-endian machine 0x7F000001 becomes 0x0100007F.
WINBASEAPI u_long WINAPI htonl(u_long hostlong) WINPLAT_WS2_SYMBOL(htonl);
WINBASEAPI u_long WINAPI ntohl(u_long netlong) WINPLAT_WS2_SYMBOL(ntohl);
WINBASEAPI ULONG WINAPI inet_addr(const char* cp) WINPLAT_WS2_SYMBOL(inet_addr);
// The text belongs to the library: do not free it, and copy it before the next call overwrites it.
WINBASEAPI char* WINAPI inet_ntoa(struct in_addr in) WINPLAT_WS2_SYMBOL(inet_ntoa);

// The last argument goes both ways: the buffer's size in characters on entry, the length used or
// needed on return.
WINBASEAPI INT WINAPI WSAAddressToStringW(LPSOCKADDR lpsaAddress, DWORD dwAddressLength,
                                          LPWSAPROTOCOL_INFOW lpProtocolInfo, LPWSTR lpszAddressString,
                                          LPDWORD lpdwAddressStringLength);
WINBASEAPI INT WINAPI WSAAddressToStringA(LPSOCKADDR lpsaAddress, DWORD dwAddressLength,
                                          LPWSAPROTOCOL_INFOA lpProtocolInfo, LPSTR lpszAddressString,
                                          LPDWORD lpdwAddressStringLength);
WINBASEAPI INT WINAPI WSAStringToAddressW(LPWSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOW lpProtocolInfo,
                                          LPSOCKADDR lpAddress, LPINT lpAddressLength);
WINBASEAPI INT WINAPI WSAStringToAddressA(LPSTR AddressString, INT AddressFamily, LPWSAPROTOCOL_INFOA lpProtocolInfo,
                                          LPSOCKADDR lpAddress, LPINT lpAddressLength);
