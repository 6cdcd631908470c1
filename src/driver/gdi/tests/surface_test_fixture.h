// A printer device context of the driver built here, on a fresh machine with the real spooler: the
// driver DLL is installed as the printer's graphics driver and loaded by the GDI front.
#pragma once
#include <windows.h>
#include <winddi.h>
#include <winplat/gdi_printer_dc.h>

#include <memory>
#include <string>

#include "driver/gdi/pdev.h"
#include "gdi_test_support.h"
#include "testkit/machine_test.h"
#include "testkit/printer_dc.h"

namespace gditest {

class DriverDcTest : public testkit::MachineTest {
 protected:
  void SetUp() override {
    MachineTest::SetUp();
#ifndef GDI_DRIVER_DLL
    GTEST_SKIP() << "the build does not name the driver DLL";
#else
    printer_ = testkit::install_graphics_printer(u"Orbell Label", GDI_DRIVER_DLL);
    ASSERT_FALSE(printer_.empty());
    dc_ = winplat::PrinterDC::Create(printer_, nullptr);
    ASSERT_TRUE(dc_) << "PrinterDC::Create: " << GetLastError();
    p_ = reinterpret_cast<PDEV*>(dc_->dhpdev());
#endif
  }
  void TearDown() override {
    dc_.reset();
    MachineTest::TearDown();
  }

  std::u16string printer_;
  std::unique_ptr<winplat::PrinterDC> dc_;
  PDEV* p_ = nullptr;
};

}  // namespace gditest
