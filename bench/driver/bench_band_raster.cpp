// SendBandRaster on a landscape 1 m label across 24 mm tape (full of dots, and mostly blank), timed
// beside a plain transpose of the same bitmap. Output goes to a real spool job on a temporary machine.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <winplat/control.h>

#include "driver/common/devmode.h"
#include "driver/gdi/band_raster.h"
#include "driver/gdi/spool_buffer.h"
#include "testkit/spool.h"

// Every allocation of the process is counted: the conversion itself must make none.
namespace {
size_t g_allocations = 0;
}  // namespace

void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// gcc takes the pair below for a mismatch although both sides are the malloc family.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// Reference kernel: 8 rows of one column byte into 8 bytes of 8 lines.
inline uint64_t RefTranspose(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  return x ^ t ^ (t << 28);
}

void RefTransposePage(const BYTE* bits, int rowBytes, int rows, BYTE* out) {
  int B = rows / 8;
  for (int c = 0; c < rowBytes; ++c)
    for (int i = 0; i < B; ++i) {
      uint64_t x = 0;
      for (int j = 0; j < 8; ++j) x |= static_cast<uint64_t>(bits[(8 * i + j) * rowBytes + c]) << (8 * j);
      x = RefTranspose(x);
      for (int k = 0; k < 8; ++k) out[(8 * c + k) * B + (B - 1 - i)] = static_cast<BYTE>(x >> (8 * (7 - k)));
    }
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

struct Page {
  int width, height;  // dots along and across the tape
  std::vector<BYTE> bits;
  int rowBytes;
};

Page MakePage(int dpi, bool full) {
  Page p{dpi * 10000 / 254 / 32 * 32, (240 * dpi / 254 + 7) / 8 * 8, {}, 0};
  p.rowBytes = p.width / 8;
  p.bits.assign(static_cast<size_t>(p.rowBytes) * p.height, 0xFF);
  for (size_t i = 0; i < p.bits.size(); ++i)
    if (full || i % 997 == 0) p.bits[i] = static_cast<BYTE>(0x5A ^ i);
  return p;
}

// With `spooler` false the job's write-failed bit is set: every byte is still converted and buffered,
// but none reaches WritePrinter, so the figure is the conversion's own.
double TimeSend(PDEV* pdev, const Page& page, std::vector<BYTE>& bitmap, SURFOBJ& surface, bool spooler,
                size_t* allocations = nullptr) {
  pdev->out.state = spooler ? 0 : kOutWriteFailed;
  bitmap = page.bits;  // the sender inverts in place
  pdev->bandBitmap = BAND_BITMAP_DESC{0, page.width, page.height, page.rowBytes, page.height};
  surface.pvBits = surface.pvScan0 = bitmap.data();
  pdev->bandSurface.so = &surface;
  pdev->bands[0] = BAND_ENTRY{0, 0, page.width, page.height, page.width, page.height, page.rowBytes, 1};
  size_t before = g_allocations;
  auto t0 = std::chrono::steady_clock::now();
  SendBandRaster(pdev);
  FlushSpoolBuffer(pdev);
  auto t1 = std::chrono::steady_clock::now();
  if (allocations) *allocations += g_allocations - before;
  return Seconds(t1 - t0);
}

// The reference reads the same page from the same kind of fresh copy and writes every transposed byte;
// the checksum keeps the stores alive.
double TimeReference(const Page& page, std::vector<BYTE>& bitmap, std::vector<BYTE>& out, unsigned& sum) {
  bitmap = page.bits;
  auto t0 = std::chrono::steady_clock::now();
  RefTransposePage(bitmap.data(), page.rowBytes, page.height, out.data());
  double s = Seconds(std::chrono::steady_clock::now() - t0);
  sum += out[out.size() / 2] + out.back();
  return s;
}

// The label as spooled must be the page's columns as the reference turned them, inverted (the sender
// prints 1 bits): the length and lead packets, then one raster line per column.
bool SameAsReference(const std::vector<uint8_t>& job, const Page& page, const std::vector<BYTE>& out) {
  const size_t B = static_cast<size_t>(page.height) / 8, packets = 10 + 8;
  if (job.size() != packets + static_cast<size_t>(page.width) * (8 + B)) return false;
  for (size_t i = 0; i < static_cast<size_t>(page.width); ++i) {
    const uint8_t* line = job.data() + packets + i * (8 + B);
    if (line[0] != 0x1B || line[1] != 0x2E) return false;
    for (size_t m = 0; m < B; ++m)
      if (line[8 + m] != static_cast<BYTE>(~out[i * B + m])) return false;
  }
  return true;
}

}  // namespace

int main() {
  std::string root = (std::filesystem::temp_directory_path() / "orbell-bench-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  winplat::UseMachine(root);
  std::u16string name = testkit::create_test_printer(u"Bench Printer");
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.data(), &printer, nullptr)) return 1;
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"bench"), nullptr, const_cast<LPWSTR>(u"RAW")};
  if (!StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc))) return 1;

  auto pdev = std::make_unique<PDEV>();
  std::memset(pdev.get(), 0, sizeof(PDEV));
  pdev->leadingSignature = pdev->trailingSignature = kPdevSignature;
  pdev->size = kPdevSize;
  BuildDefaultDevMode(&pdev->devmode, nullptr, u"Bench Printer");
  pdev->dm = &pdev->devmode.dm;
  pdev->dm->dmPublic.dmPaperSize = 263;  // 24 mm
  pdev->dm->autoCutAtEnd = 0;
  std::vector<BYTE> region(kOutputRegionSize), work(kWorkBufferSize), bitmap;
  pdev->out = OUTPUT_BUFFER{region.data(), kOutputCapacity, 0, 0, 0};
  pdev->workBuffers[0] = work.data();
  pdev->surfaceKind = kSurfaceBandBitmap;
  pdev->orientationCopy = 2;
  pdev->printer = printer;
  pdev->headerSent = 1;

  // This machine is shared: the three timings are interleaved and each keeps its fastest round, the
  // figure least disturbed by other work.
  int dpi = kModelA ? 300 : 360;
  const int rounds = 60;
  unsigned sum = 0;
  SURFOBJ surface{};
  for (bool full : {true, false}) {
    Page page = MakePage(dpi, full);
    std::vector<BYTE> out(page.bits.size());
    double ref = 1e9, alone = 1e9, spooled = 1e9;
    size_t allocations = 0;
    for (int r = 0; r < rounds; ++r) {
      ref = std::min(ref, TimeReference(page, bitmap, out, sum));
      alone = std::min(alone, TimeSend(pdev.get(), page, bitmap, surface, false, &allocations));
      spooled = std::min(spooled, TimeSend(pdev.get(), page, bitmap, surface, true));
    }
    if (allocations) {
      std::printf("%s page: the conversion allocated %zu times\n", full ? "full" : "blank", allocations);
      return 1;
    }
    std::vector<BYTE> want(page.bits.size());
    RefTransposePage(page.bits.data(), page.rowBytes, page.height, want.data());
    EndDocPrinter(printer);
    DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc));
    TimeSend(pdev.get(), page, bitmap, surface, true);
    EndDocPrinter(printer);
    std::vector<uint8_t> spooled_job = testkit::job_bytes(job);
    if (!job || !SameAsReference(spooled_job, page, want)) {
      std::printf("%s page: the spooled label (%zu bytes) differs from the reference transpose\n",
                  full ? "full" : "blank", spooled_job.size());
      return 1;
    }
    if (!StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&doc))) return 1;
    std::printf("%s %d dpi, %s page (%d x %d): reference transpose %.3f ms; SendBandRaster %.3f ms (ratio %.2f), "
                "with spool writes %.3f ms (ratio %.2f)\n",
                kModelA ? "model A" : "model B", dpi, full ? "full" : "mostly blank", page.width, page.height,
                ref * 1e3, alone * 1e3, ref / alone, spooled * 1e3, ref / spooled);
  }
  std::printf("(checksum %u)\n", sum & 0xFF);
  EndDocPrinter(printer);
  ClosePrinter(printer);
  std::filesystem::remove_all(root);
  return 0;
}
