/*
 * Gives each test one printer opened with full access, plus DEVMODE blocks to hand to the entry
 * points or let them fill. SetUp must come first, because the DEVMODE, printer-data and
 * second-handle helpers work on the printer it adds. Handles that open successfully are collected
 * in opened_, and TearDown closes them before the base class takes the machine down.
 */
#include "entry_fixture.h"

#include <cstring>

#include "driver/common/devmode.h"
#include "testkit/spool.h"

namespace uitest {

void EntryTest::SetUp() {
  MachineTest::SetUp();
  printer_ = AddPrinter(name_, u"FILE:");
  ASSERT_NE(printer_, nullptr);
}

HANDLE EntryTest::AddPrinter(const std::u16string& name, const std::u16string& port) {
  testkit::create_test_printer(name, u"ORBELL Test Driver", port);
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW full{nullptr, nullptr, PRINTER_ALL_ACCESS};
  EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, &full)) << GetLastError();
  if (h) opened_.push_back(h);
  return h;
}

void EntryTest::TearDown() {
  for (HANDLE h : opened_) ClosePrinter(h);
  MachineTest::TearDown();
}

std::unique_ptr<DEVMODE_BUFFER> EntryTest::MarkedDevMode() const {
  auto b = std::make_unique<DEVMODE_BUFFER>();
  EXPECT_TRUE(BuildDefaultDevMode(b.get(), printer_, name_.c_str()));
  b->dm.threshold = kMarkedThreshold;
  return b;
}

std::unique_ptr<DEVMODE_BUFFER> EntryTest::UntouchedBuffer() {
  auto b = std::make_unique<DEVMODE_BUFFER>();
  std::memset(b.get(), kUntouched, sizeof(DEVMODE_BUFFER));
  return b;
}

bool EntryTest::HasPrinterData(const char16_t* name) const {
  DWORD type = 0, needed = 0;
  BYTE data[16];
  DWORD rc = GetPrinterDataW(printer_, const_cast<LPWSTR>(name), &type, data, sizeof data, &needed);
  // ERROR_MORE_DATA also means the value exists: it is just longer than the 16-byte buffer, whose
  // content is not used.
  return rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA;
}

HANDLE EntryTest::OpenForUse() {
  HANDLE h = nullptr;
  PRINTER_DEFAULTSW use{nullptr, nullptr, PRINTER_ACCESS_USE};
  EXPECT_TRUE(OpenPrinterW(name_.data(), &h, &use)) << GetLastError();
  if (h) opened_.push_back(h);
  return h;
}

}  // namespace uitest
