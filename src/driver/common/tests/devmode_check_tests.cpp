// The header check: one fault bit per part of the header that is not the driver's, with sizes that
// do not match never trusted to locate the signature.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model_suite.h"
#include "driver/common/devmode.h"
#include "test_devmode.h"
#include "testkit/strings.h"

namespace {

using drvtest::SetFieldAt;
constexpr bool A = kModelA;
constexpr size_t kDevModeSize = A ? 2692 : 2676;
constexpr size_t kSignatureAt = A ? 2688 : 2672;

struct HeaderCase {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> change;
  LPCWSTR printerName;
  DWORD faults;
};

TEST(MODEL_SUITE(CheckDevModeHeader), ReportsOneBitPerFault) {
  const HeaderCase cases[] = {
      {"the driver's own", [](auto&) {}, u"Label Printer", 0},
      {"dmSpecVersion 0x400", [](auto& b) { SetFieldAt(b.data(), 64, 2, 0x400); }, nullptr, 0x01},
      {"dmDriverVersion 0x534", [](auto& b) { SetFieldAt(b.data(), 66, 2, 0x534); }, nullptr, 0x02},
      {"dmSize 156 (ANSI)", [](auto& b) { SetFieldAt(b.data(), 68, 2, 156); }, nullptr, 0x04 | 0x10},
      {"dmDriverExtra of the other model", [](auto& b) { SetFieldAt(b.data(), 70, 2, A ? 2456 : 2472); }, nullptr,
       0x08 | 0x10},
      {"dmDriverExtra 2", [](auto& b) { SetFieldAt(b.data(), 70, 2, 2); }, nullptr, 0x08 | 0x10},
      {"dmDriverExtra 0", [](auto& b) { SetFieldAt(b.data(), 70, 2, 0); }, nullptr, 0x08 | 0x10},
      {"signature off by one", [](auto& b) { SetFieldAt(b.data(), kSignatureAt, 4, 0x28116118); }, nullptr, 0x10},
      {"signature zero", [](auto& b) { SetFieldAt(b.data(), kSignatureAt, 4, 0); }, nullptr, 0x10},
      {"another printer's name", [](auto&) {}, u"Other", 0x20},
      // Forged: sizes that would put a planted signature where the record ends, inside the buffer.
      {"forged extra with planted signature",
       [](auto& b) {
         SetFieldAt(b.data(), 70, 2, 100);
         SetFieldAt(b.data(), 220 + 100 - 4, 4, 0x28116119);
       },
       nullptr, 0x08 | 0x10},
      {"forged size with planted signature",
       [](auto& b) {
         SetFieldAt(b.data(), 68, 2, 300);
         SetFieldAt(b.data(), 300 + (A ? 2472 : 2456) - 4, 4, 0x28116119);
       },
       nullptr, 0x04 | 0x10},
      {"everything foreign",
       [](auto& b) {
         SetFieldAt(b.data(), 64, 4, 0);
         SetFieldAt(b.data(), 68, 4, 0);
       },
       u"Other", 0x3F},
  };
  for (const HeaderCase& c : cases) {
    std::vector<uint8_t> bytes = drvtest::BytesOf(*drvtest::Defaults(u"Label Printer"));
    bytes.resize(64 * 1024 + 300);  // room for any forged size below
    c.change(bytes);
    auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
    EXPECT_EQ(CheckDevModeHeader(dm, c.printerName), c.faults) << c.what;
    EXPECT_EQ(IsDriverDevMode(dm), (c.faults & 0x1F) == 0) << c.what;
    EXPECT_EQ(IsValidDevMode(dm, c.printerName), c.faults == 0) << c.what;
  }
}

TEST(MODEL_SUITE(CheckDevModeHeader), ReadsOnlyTheBytesGiven) {
  std::vector<uint8_t> bytes = drvtest::BytesOf(*drvtest::Defaults(u"Label Printer"));
  // Sizes that claim far more than the record holds: the check stays inside the given bytes.
  SetFieldAt(bytes.data(), 70, 2, 0xFFFF);
  EXPECT_EQ(CheckDevModeHeaderBytes(bytes, nullptr), 0x08u | 0x10u);
  // A record cut short of its signature.
  std::vector<uint8_t> whole = drvtest::BytesOf(*drvtest::Defaults(u"Label Printer"));
  EXPECT_EQ(CheckDevModeHeaderBytes({whole.data(), kDevModeSize - 1}, nullptr), 0x10u);
  EXPECT_EQ(CheckDevModeHeaderBytes({whole.data(), kDevModeSize}, nullptr), 0u);
  // Not even a header.
  EXPECT_EQ(CheckDevModeHeaderBytes({whole.data(), 10}, nullptr), 0x1Fu);
  EXPECT_EQ(CheckDevModeHeader(nullptr, nullptr), 0x3Fu);
}

struct NameCase {
  const char16_t* printerName;
  const char16_t* deviceName;
  bool matches;
};

TEST(MODEL_SUITE(CheckDevModeHeader), DeviceNameTestIsTheLooseMatch) {
  const NameCase cases[] = {
      {u"\\\\server\\Label,winspool,Ne00:", u"Label", true},
      {u"Label", u"\\\\server\\Label", true},
      {u"A printer name of forty characters long!", u"A printer name of forty charact", true},
      {u"Label Printer", u"Label", true},  // the shorter of the two decides
      {u"Label", u"Other", false},
      {u"label", u"Label", false},  // case counts
      {u"Label", u"", true},
      {u"", u"Label", true},
      {u"\\\\server\\", u"Label", true},
  };
  for (const NameCase& c : cases) {
    auto b = drvtest::Defaults(nullptr);
    std::u16string_view device(c.deviceName);
    device.copy(b->dm.dmPublic.dmDeviceName, device.size());
    EXPECT_EQ(DeviceNameMatches(drvtest::BytesOf(*b), c.printerName), c.matches)
        << testkit::u8(c.printerName) << " / " << testkit::u8(c.deviceName);
  }
  // A dmDeviceName that fills all 32 characters is read no further.
  auto b = drvtest::Defaults(nullptr);
  for (auto& ch : b->dm.dmPublic.dmDeviceName) ch = u'N';
  std::vector<uint8_t> bytes = drvtest::BytesOf(*b);
  EXPECT_TRUE(DeviceNameMatches(bytes, std::u16string(44, u'N').c_str()));
  EXPECT_FALSE(DeviceNameMatches(bytes, (std::u16string(31, u'N') + u"X").c_str()));
}

}  // namespace
