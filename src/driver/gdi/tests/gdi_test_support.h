// A device record on a fresh machine whose output goes to a real spool job, read back when the job ends.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gdi/pdev.h"
#include "testkit/machine_test.h"
#include "testkit/stream_decoder.h"

#if defined(ORBELL_MODEL_A)
#define MODEL_SUITE(name) name##ModelA
inline constexpr testkit::PrinterModel kTestModel = testkit::PrinterModel::kA;
inline constexpr int kModelDpi = 300;  // the model's one resolution
#else
#define MODEL_SUITE(name) name##ModelB
inline constexpr testkit::PrinterModel kTestModel = testkit::PrinterModel::kB;
inline constexpr int kModelDpi = 360;
#endif

namespace gditest {

class PdevTest : public testkit::MachineTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Opens a job on a test printer and points the record at it.
  void OpenJob();
  // Flushes the record, ends the job and returns its spooled bytes.
  std::vector<uint8_t> FinishJob();
  // A band bitmap of width x height dots, all white (1), made the record's single band.
  void MakeBand(int width, int height, int orientation);
  void SetDot(int x, int y);  // makes the pixel black (0)
  int rowBytes() const { return pdev_->bandBitmap.rowBytes; }

  std::unique_ptr<PDEV> pdev_;
  PRIVATE_DEVMODE* dm_ = nullptr;
  std::vector<BYTE> region_, work_, bitmap_;
  SURFOBJ surface_{};  // the band bitmap's locked surface
  HANDLE printer_ = nullptr;
  DWORD job_ = 0;
};

// Random bytes from a fixed seed.
std::vector<BYTE> RandomBytes(size_t n, unsigned seed);

}  // namespace gditest
