// Address records and their text: WSAAddressToString / WSAStringToAddress, inet_pton / inet_ntop,
// inet_addr, byte order, and name resolution on the simulated machine.
#include "testkit/strings.h"
#include "winsock_fixture.h"

namespace {

using namespace wstest;
using testkit::u16;

// Checks how socket address records turn into text and back, then how names and ports resolve to
// such records on the simulated machine. Most tests walk a table of cases, with SCOPED_TRACE
// naming the row that failed. A row carries either the value expected or the error that
// WSAGetLastError must give. Lists from getaddrinfo pass through texts, which uses
// WSAAddressToStringA, so the resolution tests depend on address formatting working as well. Those
// lists belong to the test, which frees each one before asking for the next.
class AddressTest : public WinsockTest {};

// Expected records and inputs with a scope both come from here, because v6 is given only an
// address and a port. A scope of 0 leaves a plain IPv6 record, so unscoped rows can use it too.
SOCKADDR_IN6 scoped(const char* address, u_short port, ULONG scope) {
  SOCKADDR_IN6 a = v6(address, port);
  a.sin6_scope_id = scope;
  return a;
}

TEST_F(AddressTest, AddressToStringWritesWindowsForms) {
  struct Case {
    SOCKADDR_STORAGE record;
    DWORD length;
    const char* text;
  };
  // Puts IPv4 and IPv6 records into one type so that they can share a table. The storage is larger
  // than either record and no longer shows its real size, which is why each row carries its length
  // separately. The bytes past the copied record stay zero.
  auto store = [](const auto& a) {
    SOCKADDR_STORAGE s{};
    std::memcpy(&s, &a, sizeof a);
    return s;
  };
  // Port 0 means that no port is written. An IPv6 address gets brackets only when a port follows,
  // and the scope then stays inside them: fe80::1 with scope 4 and port 80 gives [fe80::1%4]:80,
  // but with port 0 just fe80::1%4.
  const Case cases[] = {
      {store(v4("127.0.0.1", kPort)), sizeof(SOCKADDR_IN), "127.0.0.1:29107"},
      {store(v4("192.168.10.20", 0)), sizeof(SOCKADDR_IN), "192.168.10.20"},
      {store(v6("::1", kPort)), sizeof(SOCKADDR_IN6), "[::1]:29107"},
      {store(v6("::1", 0)), sizeof(SOCKADDR_IN6), "::1"},
      {store(scoped("fe80::1", 0, 4)), sizeof(SOCKADDR_IN6), "fe80::1%4"},
      {store(scoped("fe80::1", 80, 4)), sizeof(SOCKADDR_IN6), "[fe80::1%4]:80"},
      {store(v6("::ffff:192.168.1.1", 0)), sizeof(SOCKADDR_IN6), "::ffff:192.168.1.1"},
      {store(v6("2001:db8:0:0:0:0:0:1", 0)), sizeof(SOCKADDR_IN6), "2001:db8::1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    WCHAR text[64];
    DWORD len = 64;
    // On entry len is the room in characters, and on return it is the number written. For "::1" it
    // goes from 64 to 4. The assertion stops the test on failure, since text would then hold
    // nothing worth comparing.
    ASSERT_EQ(WSAAddressToStringW((LPSOCKADDR)&c.record, c.length, nullptr, text, &len), 0);
    EXPECT_EQ(std::u16string(text), u16(c.text));
    EXPECT_EQ(len, std::strlen(c.text) + 1);  // with the NUL
  }
}

TEST_F(AddressTest, AddressToStringReportsTheRoomItNeeds) {
  auto a = v4("127.0.0.1", kPort);
  WCHAR text[8];
  DWORD len = 8;
  EXPECT_EQ(WSAAddressToStringW((LPSOCKADDR)&a, sizeof a, nullptr, text, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(len, 16u);
  // len still holds 16 from the call before, so the room claimed is enough and the record, one
  // byte short, is what gets refused.
  EXPECT_EQ(WSAAddressToStringW((LPSOCKADDR)&a, sizeof a - 1, nullptr, text, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // With len back at 8 the buffer is too small again, yet the error is WSAEINVAL and not
  // WSAEFAULT: an unknown family is reported ahead of a lack of room.
  a.sin_family = 99;
  len = 8;
  EXPECT_EQ(WSAAddressToStringW((LPSOCKADDR)&a, sizeof a, nullptr, text, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(AddressTest, StringToAddressParsesPortsAndScopes) {
  // A result of 0 marks text that must parse; otherwise it is the expected error, and the address
  // stays null because the loop never reads it. The refused rows have an octet above 255, a port
  // above 65535, a bracket left open, and IPv6 text offered as AF_INET.
  struct Case {
    const char* text;
    int family;
    int result;
    const char* address;
    u_short port;
    ULONG scope;
  } cases[] = {
      {"127.0.0.1:29107", AF_INET, 0, "127.0.0.1", kPort, 0},
      {"10.1.2.3", AF_INET, 0, "10.1.2.3", 0, 0},
      {"[::1]:29107", AF_INET6, 0, "::1", kPort, 0},
      {"::1", AF_INET6, 0, "::1", 0, 0},
      {"fe80::1%4", AF_INET6, 0, "fe80::1", 0, 4},
      {"300.1.1.1", AF_INET, WSAEINVAL, nullptr, 0, 0},
      {"127.0.0.1:70000", AF_INET, WSAEINVAL, nullptr, 0, 0},
      {"[::1", AF_INET6, WSAEINVAL, nullptr, 0, 0},
      {"::1", AF_INET, WSAEINVAL, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SOCKADDR_STORAGE out{};
    INT len = sizeof out;
    // The call takes a pointer to writable characters, so the text needs a string of its own
    // rather than a literal.
    std::u16string text = u16(c.text);
    int rc = WSAStringToAddressW(text.data(), c.family, nullptr, (LPSOCKADDR)&out, &len);
    if (c.result) {
      EXPECT_EQ(rc, SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), c.result);
      continue;
    }
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(out.ss_family, c.family);
    if (c.family == AF_INET) {
      // Comparing whole records also covers bytes that no column names, such as the padding after
      // an IPv4 address. This works because out starts zeroed for every row.
      auto want = v4(c.address, c.port);
      EXPECT_EQ(len, 16);
      EXPECT_EQ(std::memcmp(&out, &want, sizeof want), 0);
    } else {
      auto want = scoped(c.address, c.port, c.scope);
      EXPECT_EQ(len, 28);
      EXPECT_EQ(std::memcmp(&out, &want, sizeof want), 0);
    }
  }
  // Eight bytes cannot hold an IPv4 record. The call fails but sets len to the 16 bytes it needs,
  // as the formatting direction does with characters.
  SOCKADDR_IN small{};
  INT len = 8;
  std::u16string text = u"127.0.0.1";
  EXPECT_EQ(WSAStringToAddressW(text.data(), AF_INET, nullptr, (LPSOCKADDR)&small, &len), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(len, 16);
}

TEST_F(AddressTest, PresentationFormsRoundTrip) {
  // Here result is what inet_pton returns: 1 for an address, 0 for text that is not one. Unlike
  // inet_addr, it wants exactly four decimal parts and refuses a leading zero. Going back, hex
  // digits become lower case and the longest run of zeros is shortened: 1:0:0:2:0:0:0:3 has runs
  // of two and three, so it becomes 1:0:0:2::3.
  struct Case {
    int family;
    const char* text;
    int result;
    const char* back;  // what inet_ntop writes for it
  } cases[] = {
      {AF_INET, "127.0.0.1", 1, "127.0.0.1"},
      {AF_INET, "255.255.255.255", 1, "255.255.255.255"},
      {AF_INET, "1.2.3", 0, nullptr},
      {AF_INET, "1.2.3.4.5", 0, nullptr},
      {AF_INET, "01.2.3.4", 0, nullptr},
      {AF_INET6, "::", 1, "::"},
      {AF_INET6, "0:0:0:0:0:0:0:1", 1, "::1"},
      {AF_INET6, "FE80:0:0:0:200:F8FF:FE21:67CF", 1, "fe80::200:f8ff:fe21:67cf"},
      {AF_INET6, "1:0:0:2:0:0:0:3", 1, "1:0:0:2::3"},
      {AF_INET6, "1::2::3", 0, nullptr},
      {AF_INET6, "12345::", 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    unsigned char bytes[16] = {};
    ASSERT_EQ(inet_pton(c.family, c.text, bytes), c.result);
    if (!c.back) continue;
    char text[INET6_ADDRSTRLEN];
    // On success inet_ntop returns the buffer it was given, so this compares pointers; the text
    // itself is checked next.
    ASSERT_EQ(inet_ntop(c.family, bytes, text, sizeof text), text);
    EXPECT_STREQ(text, c.back);
  }
  // An unsupported family gives -1 and sets the last error, which keeps it apart from the 0 for
  // malformed text.
  unsigned char bytes[16] = {};
  EXPECT_EQ(inet_pton(99, "1.2.3.4", bytes), -1);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  char small[8];
  inet_pton(AF_INET, "192.168.100.200", bytes);
  EXPECT_EQ(inet_ntop(AF_INET, bytes, small, sizeof small), nullptr);
  EXPECT_EQ(WSAGetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(AddressTest, InetAddrTakesTheClassicForms) {
  struct Case {
    const char* text;
    ULONG value;  // in network order
  } cases[] = {
      {"127.0.0.1", htonl(0x7f000001)},
      {"127.1", htonl(0x7f000001)},
      {"0x7f.0.0.1", htonl(0x7f000001)},
      {"0177.0.0.1", htonl(0x7f000001)},
      {"10.65536", htonl(0x0a010000)},
      {"1.2.3.256", INADDR_NONE},
      {"", INADDR_NONE},
      {"1.2.3.4.5", INADDR_NONE},
      {"abc", INADDR_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(inet_addr(c.text), c.value);
  }
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohl(htonl(0x11223344u)), 0x11223344u);
  // The bytes c0, a8, 0a and 14 are 192, 168, 10 and 20. inet_ntoa returns storage owned by the
  // library, which a later call may overwrite, so the text is used at once and not freed.
  IN_ADDR a;
  a.s_addr = htonl(0xc0a80a14);
  EXPECT_STREQ(inet_ntoa(a), "192.168.10.20");
}

// Keeps the order of the list, so callers can check which family comes first as well as the
// addresses. It only reads the list; freeing it stays with the caller.
std::vector<std::string> texts(const ADDRINFOA* list) {
  std::vector<std::string> out;
  for (auto* ai = list; ai; ai = ai->ai_next) {
    char text[64];
    DWORD len = sizeof text;
    WSAAddressToStringA(ai->ai_addr, static_cast<DWORD>(ai->ai_addrlen), nullptr, text, &len);
    out.push_back(text);
  }
  return out;
}

// A null node stands for this machine. With AI_PASSIVE it gives the wildcard addresses, meant for
// bind; without the flag it gives loopback, meant for connect. When no family is asked for, IPv6
// comes before IPv4.
TEST_F(AddressTest, PassiveResolutionGivesTheWildcardAddresses) {
  ADDRINFOA hints{};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  ADDRINFOA* list = nullptr;
  ASSERT_EQ(getaddrinfo(nullptr, "29107", &hints, &list), 0);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"[::]:29107", "0.0.0.0:29107"}));
  for (auto* ai = list; ai; ai = ai->ai_next) {
    EXPECT_EQ(ai->ai_socktype, SOCK_STREAM);
    EXPECT_EQ(ai->ai_protocol, IPPROTO_TCP);
    EXPECT_EQ(ai->ai_addrlen, ai->ai_family == AF_INET6 ? 28u : 16u);
    EXPECT_EQ(ai->ai_addr->sa_family, ai->ai_family);
    EXPECT_EQ(ai->ai_canonname, nullptr);
  }
  // The next call overwrites list, so this one has to be released first.
  freeaddrinfo(list);
  hints.ai_family = AF_INET;
  ASSERT_EQ(getaddrinfo(nullptr, "29107", &hints, &list), 0);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"0.0.0.0:29107"}));
  freeaddrinfo(list);
  hints.ai_flags = 0;
  hints.ai_family = AF_UNSPEC;
  ASSERT_EQ(getaddrinfo(nullptr, "29107", &hints, &list), 0);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"[::1]:29107", "127.0.0.1:29107"}));
  freeaddrinfo(list);
}

TEST_F(AddressTest, TheMachinesNamesResolveToLoopback) {
  char host[64];
  ASSERT_EQ(gethostname(host, sizeof host), 0);
  EXPECT_STREQ(host, "ORBELL-PC");
  EXPECT_EQ(gethostname(host, 9), SOCKET_ERROR);  // no room for the NUL
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  for (const char* name : {"localhost", "ORBELL-PC", "orbell-pc", "127.0.0.1"}) {
    SCOPED_TRACE(name);
    ADDRINFOA hints{};
    // strcmp gives nonzero for the names, which are looked up in both families. The numeric IPv4
    // text is limited to its own family and yields one entry, so only the last entry is checked
    // for every row.
    hints.ai_family = std::strcmp(name, "127.0.0.1") ? AF_UNSPEC : AF_INET;
    ADDRINFOA* list = nullptr;
    ASSERT_EQ(getaddrinfo(name, "29107", &hints, &list), 0);
    auto found = texts(list);
    EXPECT_EQ(found.back(), "127.0.0.1:29107");
    if (hints.ai_family == AF_UNSPEC) {
      EXPECT_EQ(found.front(), "[::1]:29107");
    }
    freeaddrinfo(list);
  }
  // The name is asked for in lower case but the canonical name comes back in the machine's own
  // spelling. Limiting the family to AF_INET leaves a single entry, hence the null ai_next.
  ADDRINFOW hints{};
  hints.ai_flags = AI_CANONNAME;
  hints.ai_family = AF_INET;
  ADDRINFOW* wide = nullptr;
  ASSERT_EQ(GetAddrInfoW(u"orbell-pc", u"80", &hints, &wide), 0);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide->ai_canonname), u"ORBELL-PC");
  EXPECT_EQ(wide->ai_next, nullptr);
  FreeAddrInfoW(wide);
}

TEST_F(AddressTest, ResolutionErrorsAreWindowsSocketsNumbers) {
  struct Case {
    const char* node;
    const char* service;
    int flags, family;
    int result;
  } cases[] = {
      {"printer.example", "9100", 0, AF_UNSPEC, EAI_NONAME},
      {"localhost", "80", AI_NUMERICHOST, AF_UNSPEC, EAI_NONAME},
      {"192.168.10.20", "80", 0, AF_INET6, EAI_NONAME},
      {nullptr, nullptr, 0, AF_UNSPEC, EAI_NONAME},
      {"localhost", "no-such-service", 0, AF_UNSPEC, EAI_SERVICE},
      {"localhost", "80", 0, 99, EAI_FAMILY},
      {nullptr, "80", AI_CANONNAME, AF_UNSPEC, EAI_BADFLAGS},
  };
  static_assert(EAI_NONAME == 11001 && EAI_SERVICE == 10109 && EAI_FAMILY == 10047 && EAI_BADFLAGS == 10022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.node ? c.node : "(null)");
    ADDRINFOA hints{};
    hints.ai_flags = c.flags;
    hints.ai_family = c.family;
    // Starts as a pointer that is not null and must not be followed, so the null check below
    // proves that a failed call clears the result.
    ADDRINFOA* list = reinterpret_cast<ADDRINFOA*>(1);
    EXPECT_EQ(getaddrinfo(c.node, c.service, &hints, &list), c.result);
    EXPECT_EQ(WSAGetLastError(), c.result);
    EXPECT_EQ(list, nullptr);
  }
  // Even without hints a numeric address gives one entry, not one for each socket type.
  ADDRINFOA* list = nullptr;
  ASSERT_EQ(getaddrinfo("192.168.10.20", "9100", nullptr, &list), 0);
  EXPECT_EQ(texts(list), (std::vector<std::string>{"192.168.10.20:9100"}));
  freeaddrinfo(list);
}

// Loopback maps to the machine name, while port 29107 has no service name and comes back as
// digits. For an address without a name the flags decide: NI_NAMEREQD makes it an error, and 0
// falls back to the numeric text. Passing a null service buffer of length 0 asks for the host
// alone.
TEST_F(AddressTest, NameInfoNamesLoopbackAfterTheMachine) {
  auto a = v4("127.0.0.1", kPort);
  char host[NI_MAXHOST], serv[NI_MAXSERV];
  ASSERT_EQ(getnameinfo(sa(a), sizeof a, host, sizeof host, serv, sizeof serv, 0), 0);
  EXPECT_STREQ(host, "ORBELL-PC");
  EXPECT_STREQ(serv, "29107");
  ASSERT_EQ(getnameinfo(sa(a), sizeof a, host, sizeof host, nullptr, 0, NI_NUMERICHOST), 0);
  EXPECT_STREQ(host, "127.0.0.1");
  auto other = v4("192.168.10.20", 9100);
  EXPECT_EQ(getnameinfo(sa(other), sizeof other, host, sizeof host, nullptr, 0, NI_NAMEREQD), WSAHOST_NOT_FOUND);
  ASSERT_EQ(getnameinfo(sa(other), sizeof other, host, sizeof host, nullptr, 0, 0), 0);
  EXPECT_STREQ(host, "192.168.10.20");
}

}  // namespace
