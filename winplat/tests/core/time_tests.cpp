// SYSTEMTIME/FILETIME conversions, the time zone and the scalable machine clock.
#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/clock_control.h>
#include <winplat/control.h>

#include <cstring>

#include "testkit/machine_test.h"
#include "testkit/strings.h"

namespace {

class TimeTest : public testkit::MachineTest {
 protected:
  void TearDown() override {
    winplat::SetTimeScale(1.0);
    MachineTest::TearDown();
  }
};

uint64_t as_u64(const FILETIME& ft) { return uint64_t{ft.dwHighDateTime} << 32 | ft.dwLowDateTime; }
FILETIME as_ft(uint64_t v) { return FILETIME{static_cast<DWORD>(v), static_cast<DWORD>(v >> 32)}; }

SYSTEMTIME date(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0) {
  SYSTEMTIME st{};
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  return st;
}

TEST_F(TimeTest, SystemTimeAndFileTimeKnownValuesRoundTrip) {
  struct Case {
    SYSTEMTIME st;
    uint64_t filetime;
    WORD day_of_week;
  } cases[] = {
      {date(1601, 1, 1), 0, 1},
      {date(1970, 1, 1), 116444736000000000ull, 4},
      {date(2000, 1, 1), 125911584000000000ull, 6},
      {date(2024, 2, 29, 23, 59, 59, 999), 133537247999990000ull, 4},
      {date(9999, 12, 31, 23, 59, 59, 999), 2650467743999990000ull, 5},
  };
  for (const auto& c : cases) {
    FILETIME ft{};
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(as_u64(ft), c.filetime) << c.st.wYear;
    SYSTEMTIME back{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    SYSTEMTIME expected = c.st;
    expected.wDayOfWeek = c.day_of_week;
    EXPECT_EQ(std::memcmp(&back, &expected, sizeof(SYSTEMTIME)), 0) << c.st.wYear << " dow " << back.wDayOfWeek;
  }
}

TEST_F(TimeTest, InvalidSystemTimesAreRefused) {
  const SYSTEMTIME invalid[] = {
      date(1600, 12, 31),   date(30828, 1, 1),       date(2023, 2, 29),          date(1900, 2, 29),
      date(2024, 4, 31),    date(2024, 0, 1),        date(2024, 13, 1),          date(2024, 1, 0),
      date(2024, 1, 1, 24), date(2024, 1, 1, 0, 60), date(2024, 1, 1, 0, 0, 60), date(2024, 1, 1, 0, 0, 0, 1000),
  };
  for (const auto& st : invalid) {
    FILETIME ft{};
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  SYSTEMTIME leap = date(2000, 2, 29);
  leap.wDayOfWeek = 6;  // ignored on input
  FILETIME ft{};
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
  FILETIME too_big = as_ft(0x8000000000000000ull);
  SYSTEMTIME st{};
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&too_big, &st));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(TimeTest, CompareFileTimeOrdersAs64BitValues) {
  struct Case {
    uint64_t a, b;
    LONG result;
  } cases[] = {
      {1, 2, -1}, {2, 1, 1}, {5, 5, 0}, {0x100000000ull, 0xFFFFFFFFull, 1}, {0x8000000000000000ull, 1, 1},
  };
  for (const auto& c : cases) {
    FILETIME a = as_ft(c.a), b = as_ft(c.b);
    EXPECT_EQ(CompareFileTime(&a, &b), c.result) << c.a << " vs " << c.b;
  }
}

TEST_F(TimeTest, TimeZoneIsTokyoWithoutDaylightSaving) {
  TIME_ZONE_INFORMATION tz{};
  EXPECT_EQ(GetTimeZoneInformation(&tz), static_cast<DWORD>(TIME_ZONE_ID_UNKNOWN));
  EXPECT_EQ(tz.Bias, -540);
  EXPECT_EQ(std::u16string(tz.StandardName), u"Tokyo Standard Time");
  EXPECT_EQ(std::u16string(tz.DaylightName), u"Tokyo Daylight Time");
  EXPECT_EQ(tz.StandardBias, 0);
  EXPECT_EQ(tz.DaylightDate.wMonth, 0);

  FILETIME utc = as_ft(125911584000000000ull), local{}, back{};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(as_u64(local), 125911584000000000ull + 9ull * 3600 * 10000000);
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(as_u64(back), as_u64(utc));

  SYSTEMTIME evening = date(2000, 1, 1, 20), out{};
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(nullptr, &evening, &out));
  EXPECT_EQ(out.wDay, 2);
  EXPECT_EQ(out.wHour, 5);
  EXPECT_EQ(out.wDayOfWeek, 0);
  TIME_ZONE_INFORMATION eastern{};
  eastern.Bias = 300;
  SYSTEMTIME night = date(2000, 1, 1, 2);
  ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&eastern, &night, &out));
  EXPECT_EQ(out.wYear, 1999);
  EXPECT_EQ(out.wDay, 31);
  EXPECT_EQ(out.wHour, 21);

  winplat::SetMachineSetting("machine", "TimeZoneBias", "0");
  winplat::SetMachineSetting("machine", "TimeZoneName", "UTC");
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(as_u64(local), as_u64(utc));
  GetTimeZoneInformation(&tz);
  EXPECT_EQ(std::u16string(tz.StandardName), u"UTC");
}

TEST_F(TimeTest, LocalTimeIsSystemTimeShiftedByTheZone) {
  SYSTEMTIME utc{}, local{};
  GetSystemTime(&utc);
  GetLocalTime(&local);
  FILETIME a{}, b{}, now{};
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
  GetSystemTimeAsFileTime(&now);
  int64_t shift_s = (static_cast<int64_t>(as_u64(b)) - static_cast<int64_t>(as_u64(a))) / 10000000;
  EXPECT_NEAR(static_cast<double>(shift_s), 9 * 3600, 60);
  EXPECT_NEAR(static_cast<double>(as_u64(now) - as_u64(a)) / 1e7, 0, 60);
  EXPECT_GE(utc.wYear, 2024);
}

TEST_F(TimeTest, SleepRunsOnTheScaledClock) {
  winplat::SetTimeScale(100);
  LARGE_INTEGER freq{}, q0{}, q1{};
  ASSERT_TRUE(QueryPerformanceFrequency(&freq));
  EXPECT_EQ(freq.QuadPart, 10000000);
  ULONGLONG t0 = GetTickCount64();
  QueryPerformanceCounter(&q0);
  Sleep(3000);  // 30 ms of host time
  QueryPerformanceCounter(&q1);
  ULONGLONG t1 = GetTickCount64();
  // Simulated time, not host time: at least the slept duration, and not wildly more.
  EXPECT_GE(t1 - t0, 3000u);
  EXPECT_LT(t1 - t0, 3000u + 600000u);
  EXPECT_GE((q1.QuadPart - q0.QuadPart) / (freq.QuadPart / 1000), 3000);
  EXPECT_EQ(SleepEx(100, TRUE), 0u);
}

TEST_F(TimeTest, TickCountWrapsWhereTheSixtyFourBitCountGoesOn) {
  constexpr uint64_t kWrap = 1ull << 32;
  uint64_t now = GetTickCount64();
  uint64_t target = (now / kWrap + 1) * kWrap - 50;
  winplat::AdvanceClock(target - now);
  winplat::SetTimeScale(100);
  Sleep(1000);
  ULONGLONG before = GetTickCount64();
  DWORD ticks = GetTickCount();
  ULONGLONG after = GetTickCount64();
  ASSERT_GT(before, target + 50);  // past the wrap
  EXPECT_GE(ticks, static_cast<DWORD>(before));
  EXPECT_LE(ticks, static_cast<DWORD>(after));
  EXPECT_LT(ticks, 1000000u);
}

}  // namespace
