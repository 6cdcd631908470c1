#include "gdi_test_support.h"

#include <random>

#include <winspool.h>

#include "driver/common/devmode.h"
#include "driver/gdi/spool_buffer.h"
#include "testkit/spool.h"

namespace gditest {

void PdevTest::SetUp() {
  MachineTest::SetUp();
  pdev_ = std::make_unique<PDEV>();
  std::memset(pdev_.get(), 0, sizeof(PDEV));
  pdev_->leadingSignature = kPdevSignature;
  pdev_->trailingSignature = kPdevSignature;
  pdev_->size = kPdevSize;
  ASSERT_TRUE(BuildDefaultDevMode(&pdev_->devmode, nullptr, u"Label Printer"));
  dm_ = pdev_->dm = &pdev_->devmode.dm;
  region_.assign(kOutputRegionSize, 0);
  work_.assign(kWorkBufferSize, 0xA5);  // garbage: the sender must clear what it uses
  pdev_->out.region = region_.data();
  pdev_->out.capacity = kOutputCapacity;
  pdev_->workBuffers[0] = work_.data();
  pdev_->surfaceKind = kSurfaceBandBitmap;
  pdev_->orientationCopy = 1;
}

void PdevTest::TearDown() {
  if (printer_) ClosePrinter(printer_);
  MachineTest::TearDown();
}

void PdevTest::OpenJob() {
  std::u16string name = testkit::create_test_printer(u"Label Printer");
  ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"label"), nullptr, const_cast<LPWSTR>(u"RAW")};
  job_ = StartDocPrinterW(printer_, 1, reinterpret_cast<BYTE*>(&doc));
  ASSERT_NE(job_, 0u);
  pdev_->printer = printer_;
}

std::vector<uint8_t> PdevTest::FinishJob() {
  FlushSpoolBuffer(pdev_.get());
  EndDocPrinter(printer_);
  ClosePrinter(printer_);
  printer_ = nullptr;
  return testkit::job_bytes(job_);
}

void PdevTest::MakeBand(int width, int height, int orientation) {
  int aligned = (width + 31) / 32 * 32, lines = (height + 7) / 8 * 8;
  BAND_BITMAP_DESC& b = pdev_->bandBitmap;
  b.rowBytes = aligned / 8;
  b.width = aligned;
  b.height = lines;
  b.lineCount = lines;
  bitmap_.assign(static_cast<size_t>(b.rowBytes) * lines, 0xFF);
  surface_ = SURFOBJ{};
  surface_.pvBits = surface_.pvScan0 = bitmap_.data();
  surface_.lDelta = b.rowBytes;
  pdev_->bandSurface.so = &surface_;
  pdev_->orientationCopy = orientation;
  pdev_->bands[0] = BAND_ENTRY{0, 0, aligned, lines, width, height, b.rowBytes, 1};
  pdev_->bandCount = 1;
  pdev_->currentBand = 0;
}

void PdevTest::SetDot(int x, int y) {
  bitmap_[static_cast<size_t>(y) * rowBytes() + x / 8] &= static_cast<BYTE>(~(0x80 >> (x % 8)));
}

std::vector<BYTE> RandomBytes(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<BYTE> v(n);
  for (auto& b : v) b = static_cast<BYTE>(rng());
  return v;
}

}  // namespace gditest
