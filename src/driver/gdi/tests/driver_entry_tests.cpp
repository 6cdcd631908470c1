// The enable handshake, the user-mode query and the escapes, through the driver's own function table.
#include <gtest/gtest.h>

#include <windows.h>
#include <winddi.h>

#include <cstring>

#include "driver/gdi/job_header.h"
#include "gdi_test_support.h"
#include "testkit/spool.h"

namespace {

PFN_DrvEscape EscapeEntry() {
  DRVENABLEDATA data{};
  if (!DrvEnableDriver(0x30101, sizeof data, &data)) return nullptr;
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc == INDEX_DrvEscape) return reinterpret_cast<PFN_DrvEscape>(data.pdrvfn[i].pfn);
  return nullptr;
}

TEST(MODEL_SUITE(DriverEntry), EnableDriverRefusesAnOlderEngineOrAShortBlock) {
  struct Case { ULONG version, size; BOOL ok; };
  for (Case c : {Case{0x30100, 16, FALSE}, Case{0x20000, 16, FALSE}, Case{0x30101, 15, FALSE},
                 Case{0x30101, 16, TRUE}, Case{0x40000, 64, TRUE}}) {
    DRVENABLEDATA data{};
    SetLastError(0);
    EXPECT_EQ(DrvEnableDriver(c.version, c.size, &data), c.ok) << std::hex << c.version << " " << c.size;
    if (c.ok) {
      EXPECT_EQ(data.iDriverVersion, 0x30101u);
      ASSERT_NE(data.pdrvfn, nullptr);
      EXPECT_GT(data.c, 0u);
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_DRIVER_LEVEL));
    }
  }
}

TEST(MODEL_SUITE(DriverEntry), QueryDriverInfoAnswersUserModeInFourBytes) {
  DWORD needed = 0, value = 0;
  BYTE small[3] = {};
  SetLastError(0);
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, small, 3, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  needed = 0;
  EXPECT_FALSE(DrvQueryDriverInfo(DRVQUERY_USERMODE, nullptr, 4, &needed));
  EXPECT_EQ(needed, 4u);
  EXPECT_TRUE(DrvQueryDriverInfo(DRVQUERY_USERMODE, &value, 4, &needed));
  EXPECT_EQ(value, 1u);
  EXPECT_FALSE(DrvQueryDriverInfo(2, &value, 4, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

class MODEL_SUITE(DriverEscape) : public gditest::PdevTest {
 protected:
  ULONG Escape(ULONG esc, ULONG cjIn, const void* in, ULONG cjOut = 0, void* out = nullptr) {
    SURFOBJ so{};
    so.dhpdev = reinterpret_cast<DHPDEV>(pdev_.get());
    return EscapeEntry()(&so, esc, cjIn, const_cast<void*>(in), cjOut, out);
  }
  void Permit() {
    dm_->appMarker = 0x03030303;
    dm_->appFlags |= 0x02;
  }
  std::vector<BYTE> JobData(DWORD sub, size_t size) {
    std::vector<BYTE> in(size, 0);
    std::memcpy(in.data(), &sub, 4);
    return in;
  }
};

TEST_F(MODEL_SUITE(DriverEscape), QueryEscSupportAnswersTheThreeEscapes) {
  struct Case { DWORD asked; ULONG size; ULONG result; };
  for (Case c : {Case{8, 4, 1}, Case{17, 4, 1}, Case{10001, 4, 1}, Case{9, 4, 0}, Case{0x10011, 4, 1},
                 Case{17, 2, 1}, Case{17, 1, 0}, Case{0x12711, 4, 1}}) {
    EXPECT_EQ(Escape(QUERYESCSUPPORT, c.size, &c.asked), c.result) << c.asked << " " << c.size;
  }
  EXPECT_EQ(Escape(QUERYESCSUPPORT, 4, nullptr), 0u);
  EXPECT_EQ(Escape(4242, 0, nullptr), 0u);
}

TEST_F(MODEL_SUITE(DriverEscape), SetCopyCountStoresAndReports) {
  INT32 three = 3, out = 0;
  EXPECT_EQ(Escape(SETCOPYCOUNT, 4, &three, 4, &out), 1u);
  EXPECT_EQ(out, 3);
  EXPECT_EQ(pdev_->copyCount, 3);
  out = 0;
  EXPECT_EQ(Escape(SETCOPYCOUNT, 0, nullptr, 4, &out), 1u);
  EXPECT_EQ(out, 3);
  BYTE shortOut[3] = {0xEE, 0xEE, 0xEE};
  INT32 nine = 9;
  EXPECT_EQ(Escape(SETCOPYCOUNT, 4, &nine, 3, shortOut), 0u);
  EXPECT_EQ(shortOut[0], 0xEE);
  EXPECT_EQ(pdev_->copyCount, 3);
}

TEST_F(MODEL_SUITE(DriverEscape), PrivateEscapeNeedsPermissionAndExactSizes) {
  std::vector<BYTE> data = JobData(1, 1592);
  data[4] = 0x13;  // escape flags
  EXPECT_EQ(Escape(10001, 1592, data.data()), 0u);  // not permitted
  dm_->appFlags = 0x02;                                             // bit without the marker
  EXPECT_EQ(Escape(10001, 1592, data.data()), 0u);
  Permit();
  std::vector<BYTE> shortData = JobData(1, 1588), longData = JobData(1, 1596);
  EXPECT_EQ(Escape(10001, 1588, shortData.data()), 0u);
  EXPECT_EQ(Escape(10001, 1596, longData.data()), 0u);
  std::vector<BYTE> overrides = JobData(2, 32);
  EXPECT_EQ(Escape(10001, 31, overrides.data()), 0u);
  EXPECT_EQ(Escape(10001, 3, overrides.data()), 0u);
  std::vector<BYTE> other = JobData(3, 32);
  EXPECT_EQ(Escape(10001, 32, other.data()), 0u);
  EXPECT_EQ(pdev_->escapeData.flags, 0u);
  EXPECT_EQ(pdev_->headerSent, 0);
}

TEST_F(MODEL_SUITE(DriverEscape), OverridesThenJobDataSendTheHeaderOnce) {
  Permit();
  OpenJob();
  std::vector<BYTE> overrides = JobData(2, 32);
  const DWORD ovrFlags = 0x01;  // density
  const INT32 density = 2;
  std::memcpy(overrides.data() + 8, &ovrFlags, 4);
  std::memcpy(overrides.data() + 12, &density, 4);
  EXPECT_EQ(Escape(10001, 32, overrides.data()), 1u);
  EXPECT_EQ(pdev_->headerSent, 0);
  std::vector<BYTE> data = JobData(1, 1592);
  const DWORD flags = 0x04;
  const INT32 cut = 3;  // no cut
  std::memcpy(data.data() + 4, &flags, 4);
  std::memcpy(data.data() + 4 + 1048, &cut, 4);
  EXPECT_EQ(Escape(10001, 1592, data.data()), 1u);
  EXPECT_EQ(pdev_->headerSent, 1);
  // After the header, the record is stored and nothing more is written.
  EXPECT_EQ(Escape(10001, 1592, data.data()), 1u);
  testkit::DecodedStream s = testkit::DecodeStream(FinishJob(), kTestModel);
  EXPECT_TRUE(s.error.empty()) << s.error;
  EXPECT_EQ(s.header.escapeFlags, 0x04u);
  EXPECT_EQ(s.header.cut, 2);
  EXPECT_EQ(s.header.density, 2);
  EXPECT_TRUE(s.labels.empty());
}

TEST_F(MODEL_SUITE(DriverEscape), DamagedRecordsAreRefused) {
  for (int damage = 0; damage < 3; ++damage) {
    TearDown();
    SetUp();
    if (damage == 0) pdev_->leadingSignature = 0x8941;
    if (damage == 1) pdev_->size = kPdevSize - 16;
    if (damage == 2) pdev_->trailingSignature = 0;
    DWORD asked = 8;
    SetLastError(0);
    EXPECT_EQ(Escape(QUERYESCSUPPORT, 4, &asked), 0u) << damage;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SURFOBJ none{};
  EXPECT_EQ(EscapeEntry()(&none, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
  EXPECT_EQ(EscapeEntry()(nullptr, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
}

}  // namespace
