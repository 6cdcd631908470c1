#include "utility_fixture.h"

#include <winspool.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "testkit/spool.h"

namespace utilitytest {

namespace {

// Writing printer data needs administer rights, which a default open may not give. The caller
// closes the handle.
HANDLE OpenAll() {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
  std::u16string name = kPrinter;
  return OpenPrinterW(name.data(), &h, &all) ? h : nullptr;
}

}  // namespace

void UtilityTest::SetUp() {
  BrokerTest::SetUp();
  StartBrokerConsole();
  ASSERT_EQ(testkit::create_test_printer(kPrinter), kPrinter);
  SetSessionName(Bytes(kSessionName));
  folder_ = root() / "stand-in";
  std::filesystem::create_directories(folder_);
  stop_ = CreateEventW(nullptr, TRUE, FALSE, kStopEvent);
}

void UtilityTest::TearDown() {
  // Signalled before the wait, because the child runs until it sees this event or times out.
  SetEvent(stop_);
  if (monitor_.pid > 0) {
    EXPECT_EQ(monitor_.wait(), 0);
  }
  CloseHandle(stop_);
  BrokerTest::TearDown();
}

void UtilityTest::StartMonitor(const std::string& mode) {
  // Created before the child starts, so its signal cannot be missed; the child's own create call
  // opens this same event.
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kReadyEvent);
  monitor_ = testkit::start_child("stand_in_monitor", {brokertest::Narrow(kSessionName), mode, folder_.string()});
  EXPECT_EQ(WaitForSingleObject(ready, brokertest::kProcessWaitMs), WAIT_OBJECT_0) << "the stand-in did not register";
  CloseHandle(ready);
}

void UtilityTest::SetSessionName(const std::vector<BYTE>& bytes) {
  HANDLE h = OpenAll();
  ASSERT_NE(h, nullptr);
  WCHAR value[] = u"SessionName";
  // The size is passed in bytes and exactly as given, so a test can store a name without a
  // terminator.
  EXPECT_EQ(SetPrinterDataW(h, value, REG_SZ, const_cast<BYTE*>(bytes.data()), DWORD(bytes.size())),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(h);
}

void UtilityTest::SetServerName(const std::u16string& name) {
  HANDLE h = OpenAll();
  ASSERT_NE(h, nullptr);
  std::vector<BYTE> bytes = Bytes(name);
  EXPECT_EQ(SetPrinterDataExW(h, u"DsSpooler", u"serverName", REG_SZ, bytes.data(), DWORD(bytes.size())),
            DWORD(ERROR_SUCCESS));
  ClosePrinter(h);
}

std::vector<std::vector<BYTE>> UtilityTest::Requests() const {
  std::ifstream in(folder_ / "requests.bin", std::ios::binary);
  std::vector<BYTE> all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::vector<BYTE>> out;
  // Requests are stored back to back at a fixed size, so an incomplete last one is left out. A
  // file that does not exist gives an empty list.
  for (size_t at = 0; at + sizeof(LM_REQUEST) <= all.size(); at += sizeof(LM_REQUEST)) {
    out.emplace_back(all.begin() + long(at), all.begin() + long(at + sizeof(LM_REQUEST)));
  }
  return out;
}

std::vector<std::string> UtilityTest::Transports() const {
  std::ifstream in(folder_ / "transport.txt");
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<BYTE> Bytes(std::u16string_view text) {
  // Two bytes per character, plus a zero terminator.
  std::vector<BYTE> out((text.size() + 1) * 2, 0);
  std::memcpy(out.data(), text.data(), text.size() * 2);
  return out;
}

DWORD U32At(const std::vector<BYTE>& bytes, size_t at) {
  DWORD v = 0;
  // Copied rather than cast, as `at` need not be aligned.
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

std::u16string UserName() {
  WCHAR name[256] = {};
  DWORD size = 256;
  GetUserNameW(name, &size);
  return name;
}

}  // namespace utilitytest
