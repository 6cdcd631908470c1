// EnumPortsW: the local ports of a fresh machine and the ports of port monitors.
#include <algorithm>

#include "spool_fixture.h"

using namespace spooltest;

namespace {

// Lists the machine's printer ports and checks which monitor each examined port belongs to.
// ports() fetches the level 2 records into a caller's buffer and find() picks one by name. The
// records point into that buffer, so it has to stay alive and unchanged while they are used.
class PortTest : public SpoolTest {};

// Copies the fixed records out, but their strings stay in buf, which is why the caller supplies
// it. The count comes from the last call made by two_calls.
std::vector<PORT_INFO_2W> ports(std::vector<BYTE>& buf) {
  DWORD returned = 0;
  buf = two_calls([&](BYTE* p, DWORD cb, DWORD* n) { return EnumPortsW(nullptr, 2, p, cb, n, &returned); });
  auto* rows = reinterpret_cast<PORT_INFO_2W*>(buf.data());
  return std::vector<PORT_INFO_2W>(rows, rows + returned);
}

// Gives a pointer into the list, or null when no name matches exactly, including case. The list
// must outlive the result.
const PORT_INFO_2W* find(const std::vector<PORT_INFO_2W>& list, std::u16string_view name) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return name == p.pPortName; });
  return it == list.end() ? nullptr : &*it;
}

TEST_F(PortTest, LocalPortsBelongToTheLocalPortMonitor) {
  std::vector<BYTE> buf;
  auto list = ports(buf);
  for (const char16_t* name : {u"LPT1:", u"COM1:", u"FILE:", u"PORTPROMPT:", u"nul:"}) {
    SCOPED_TRACE(testkit::u8(name));
    const auto* p = find(list, name);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::u16string(p->pMonitorName), u"Local Port");
    // The text must lie in the caller's own buffer, not in memory of the spooler.
    EXPECT_TRUE(inside(buf, p->pMonitorName));
  }
}

TEST_F(PortTest, MonitorPortsAreListedWithTheirMonitorAtBothLevels) {
  // The port is added before the first listing, so both levels and all counts below include it.
  ASSERT_TRUE(winplat::AddSpoolPort(u"ORB_TCP_192.168.0.5", u"ORBELL TCP/IP Port"));
  std::vector<BYTE> buf;
  auto list = ports(buf);
  const auto* p = find(list, u"ORB_TCP_192.168.0.5");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::u16string(p->pMonitorName), u"ORBELL TCP/IP Port");

  DWORD returned = 0;
  auto level1 = two_calls([&](BYTE* b, DWORD cb, DWORD* n) { return EnumPortsW(nullptr, 1, b, cb, n, &returned); });
  // Level 1 has smaller records but must list as many ports as level 2.
  EXPECT_EQ(returned, list.size());
  auto* rows = reinterpret_cast<PORT_INFO_1W*>(level1.data());
  EXPECT_TRUE(std::any_of(rows, rows + returned, [](const auto& r) { return std::u16string(r.pName) == u"ORB_TCP_192.168.0.5"; }));
  DWORD needed = 0;
  auto level2 = calls_around_needed([&](BYTE* b, DWORD cb, DWORD* n) { return EnumPortsW(nullptr, 2, b, cb, n, &returned); });
  ASSERT_EQ(returned, list.size());
  auto* rows2 = reinterpret_cast<PORT_INFO_2W*>(level2.data());
  const std::vector<PORT_INFO_2W> list2(rows2, rows2 + returned);
  const auto* tcp = find(list2, u"ORB_TCP_192.168.0.5");
  ASSERT_NE(tcp, nullptr);
  EXPECT_EQ(std::u16string(tcp->pDescription), u"ORBELL TCP/IP Port");
  // The monitor's port can be read and written, whereas FILE: further down is for writing alone.
  EXPECT_EQ(tcp->fPortType, PORT_TYPE_WRITE | PORT_TYPE_READ);
  const auto* file = find(list2, u"FILE:");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(std::u16string(file->pDescription), u"Local Port");
  EXPECT_EQ(file->fPortType, PORT_TYPE_WRITE);
  // An unknown level is reported as such, even though the missing buffer would also be too small.
  EXPECT_FALSE(EnumPortsW(nullptr, 3, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_LEVEL));
}

}  // namespace
