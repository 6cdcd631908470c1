// The utility API against a stand-in request server in another process, behind the real broker: the
// test's printer names the stand-in in its "SessionName", and the stand-in keeps every request.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "broker_fixture.h"
#include "common/lm_records.h"

namespace utilitytest {

inline constexpr WCHAR kPrinter[] = u"Orbell Label";
inline constexpr char kPrinterA[] = "Orbell Label";
inline constexpr WCHAR kSessionName[] = u"Orbell Test:2026122711000001";
inline constexpr WCHAR kStopEvent[] = u"Global\\UtilityTest.Stop";
inline constexpr WCHAR kReadyEvent[] = u"Global\\UtilityTest.Ready";
inline constexpr size_t kLiarChunk = 100;

// What the serving stand-in answers: tape blocks byte i = i % 251 + 1 (never 0), and a run's result
// is this head and the upload past its first 32 bytes.
inline BYTE TapeByte(size_t i) { return BYTE(i % 251 + 1); }
inline constexpr BYTE kResultHead[32] = {7, 0, 0, 0, 9};

class UtilityTest : public brokertest::BrokerTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The stand-in serving `mode` (serve, refuse, liar) under kSessionName.
  void StartMonitor(const std::string& mode = "serve");
  // The printer data the library reads.
  void SetSessionName(const std::vector<BYTE>& bytes);
  void SetServerName(const std::u16string& name);
  // What the stand-in received, in order, and the way each came.
  std::vector<std::vector<BYTE>> Requests() const;
  std::vector<std::string> Transports() const;

  std::filesystem::path folder_;

 private:
  testkit::ChildProcess monitor_;
  HANDLE stop_ = nullptr;
};

std::vector<BYTE> Bytes(std::u16string_view text);  // UTF-16 with its terminator
DWORD U32At(const std::vector<BYTE>& bytes, size_t at);
std::u16string UserName();

}  // namespace utilitytest
