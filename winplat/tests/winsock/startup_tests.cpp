// WSAStartup version negotiation and counting, the WSANOTINITIALISED contract, and the Windows
// Sockets last error, which is the thread's last error.
#include <cerrno>
#include <thread>

#include "winsock/wsa_errors.h"
#include "winsock_fixture.h"

namespace {

class StartupTest : public testkit::MachineTest {};

TEST_F(StartupTest, NegotiatesTheVersionUpToTwoTwo) {
  struct Case {
    WORD requested;
    int result;
    WORD version;
  } cases[] = {
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
      {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
      {MAKEWORD(2, 5), 0, MAKEWORD(2, 2)},
      {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)},
      {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, MAKEWORD(2, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.requested);
    WSADATA data;
    std::memset(&data, 0xcc, sizeof data);
    ASSERT_EQ(WSAStartup(c.requested, &data), c.result);
    EXPECT_EQ(data.wVersion, c.version);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_STREQ(data.szDescription, "WinSock 2.0");
    EXPECT_STREQ(data.szSystemStatus, "Running");
    if (c.result == 0) {
      EXPECT_EQ(WSACleanup(), 0);
    }
  }
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), nullptr), WSAEFAULT);
}

TEST_F(StartupTest, EveryStartupNeedsItsCleanup) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 0), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(WSACleanup(), 0);
  // One start is still in effect: the socket lives on.
  u_long mode = 1;
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &mode), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  // The last cleanup closed it.
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  WSACleanup();
}

TEST_F(StartupTest, CallsWithoutStartupFailWithNotInitialised) {
  fd_set set;
  FD_ZERO(&set);
  FD_SET(static_cast<SOCKET>(0x100), &set);
  timeval none{0, 0};
  char name[64];
  ADDRINFOA* result = nullptr;
  struct Case {
    const char* call;
    int rc;
  } cases[] = {
      {"socket", socket(AF_INET, SOCK_STREAM, 0) == INVALID_SOCKET ? SOCKET_ERROR : 0},
      {"closesocket", closesocket(0x100)},
      {"select", select(0, &set, nullptr, nullptr, &none)},
      {"gethostname", gethostname(name, sizeof name)},
      {"getaddrinfo", getaddrinfo("localhost", "80", nullptr, &result) == 0 ? 0 : SOCKET_ERROR},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(c.rc, SOCKET_ERROR);
  }
  WSASetLastError(0);
  EXPECT_EQ(getaddrinfo("localhost", "80", nullptr, &result), WSANOTINITIALISED);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
}

TEST_F(StartupTest, TheLastErrorIsPerThreadAndSharedWithGetLastError) {
  WSASetLastError(WSAECONNRESET);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNRESET));
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(WSAGetLastError(), ERROR_ACCESS_DENIED);
  int other = -1;
  std::thread([&] {
    other = WSAGetLastError();
    WSASetLastError(WSAETIMEDOUT);
  }).join();
  EXPECT_EQ(other, 0);
  EXPECT_EQ(WSAGetLastError(), ERROR_ACCESS_DENIED);
}

TEST(WinsockErrors, HostErrorsMapToWindowsNumbers) {
  struct Case {
    int host, wsa;
  } cases[] = {
      {EINTR, 10004},           {EACCES, 10013},       {EFAULT, 10014},       {EINVAL, 10022},
      {EMFILE, 10024},          {EAGAIN, 10035},       {EINPROGRESS, 10035},  {EALREADY, 10037},
      {ENOTSOCK, 10038},        {EMSGSIZE, 10040},     {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
      {EOPNOTSUPP, 10045},      {EAFNOSUPPORT, 10047}, {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
      {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ECONNABORTED, 10053}, {ECONNRESET, 10054},
      {EPIPE, 10054},           {ENOBUFS, 10055},      {EISCONN, 10056},      {ENOTCONN, 10057},
      {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061}, {EHOSTUNREACH, 10065}, {ENAMETOOLONG, 10063},
      {EIO, WSASYSCALLFAILURE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.host);
    EXPECT_EQ(winplat::ws::wsa_from_errno(c.host), c.wsa);
  }
}

}  // namespace
