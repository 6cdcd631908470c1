// Device records made by the driver's own DrvEnablePDEV (reached through its function table, so the
// driver module's strings and state are the ones in use) for a printer of a fresh machine.
#pragma once
#include <gtest/gtest.h>
#include <winddi.h>
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "gdi_test_support.h"
#include "testkit/spool.h"

namespace gditest {

template <class F>
F DriverEntry(ULONG index) {
  DRVENABLEDATA data{};
  if (!DrvEnableDriver(0x30101, sizeof data, &data)) return nullptr;
  for (ULONG i = 0; i < data.c; ++i)
    if (data.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(data.pdrvfn[i].pfn);
  return nullptr;
}

class PdevEntryTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
    name_ = testkit::create_test_printer(u"Label Printer");
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(name_.data(), &printer_, &all));
  }
  void TearDown() override {
    for (DHPDEV p : records_) DriverEntry<PFN_DrvDisablePDEV>(INDEX_DrvDisablePDEV)(p);
    if (printer_) ClosePrinter(printer_);
    MachineTest::TearDown();
  }

  // A record the fixture disables at the end; GDIINFO and DEVINFO go to the given blocks (or scratch).
  PDEV* Enable(const DEVMODEW* dm = nullptr, void* caps = nullptr, ULONG cjCaps = sizeof(GDIINFO),
               void* devInfo = nullptr, ULONG cjDevInfo = sizeof(DEVINFO), HSURF* patterns = nullptr) {
    GDIINFO gi{};
    DEVINFO di{};
    std::vector<BYTE> dmCopy;
    if (dm) {
      dmCopy.assign(reinterpret_cast<const BYTE*>(dm),
                    reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
    }
    DHPDEV p = DriverEntry<PFN_DrvEnablePDEV>(INDEX_DrvEnablePDEV)(
        dm ? reinterpret_cast<DEVMODEW*>(dmCopy.data()) : nullptr, const_cast<LPWSTR>(u"FILE:"),
        patterns ? HS_DDI_MAX : 0, patterns, cjCaps, static_cast<ULONG*>(caps ? caps : &gi), cjDevInfo,
        static_cast<DEVINFO*>(devInfo ? devInfo : &di), nullptr, const_cast<LPWSTR>(u"Label Printer"), printer_);
    if (p) records_.push_back(p);
    return reinterpret_cast<PDEV*>(p);
  }
  // Forgets a record the test disabled itself.
  void Forget(PDEV* p) { std::erase(records_, reinterpret_cast<DHPDEV>(p)); }

  // Stores dm as the printer's DEVMODE.
  void StoreDevMode(const DEVMODE_BUFFER& dm) {
    DWORD needed = 0;
    GetPrinterW(printer_, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 2, info.data(), needed, &needed));
    auto* pi = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
    DEVMODE_BUFFER copy = dm;
    pi->pDevMode = &copy.dm.dmPublic;
    ASSERT_TRUE(SetPrinterW(printer_, 2, info.data(), 0));
  }
  void StorePrivateValue(DWORD size) {
    BYTE value[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(SetPrinterDataW(printer_, const_cast<LPWSTR>(u"Private DevMode"), REG_BINARY, value, size),
              static_cast<DWORD>(ERROR_SUCCESS));
  }

  std::u16string name_;
  HANDLE printer_ = nullptr;
  std::vector<DHPDEV> records_;
};

}  // namespace gditest
