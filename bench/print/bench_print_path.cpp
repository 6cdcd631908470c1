// One landscape label 1 m long on 24 mm tape at 360 dpi (model B), printed as orbell-print prints it:
// StartDoc, a 24-bit picture stretched over the page with halftoning, EndPage, EndDoc — timed to the last
// byte the driver writes, beside a memcpy of the band bitmap. Then orbell-print itself prints the same
// label as a separate process, and its peak resident memory is reported.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <windows.h>
#include <wingdi.h>
#include <winplat/control.h>
#include <winplat/gdi_printer_dc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "job_devmode.h"
#include "print_machine.h"
#include "source_picture.h"
#include "tape_image.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Bands of grey ramps and solid blocks: work for the halftoning and for the band sender alike.
orbell_print::SourcePicture MakePicture(int width, int height) {
  tape_image::GreyImage grey;
  grey.width = width;
  grey.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int block = (x / 200) % 3;
      grey.pixels.push_back(block == 0 ? static_cast<uint8_t>(x % 256) : block == 1 ? 0 : 255);
    }
  orbell_print::SourcePicture p;
  p.width = width;
  p.height = height;
  p.info.assign(sizeof(BITMAPINFOHEADER), 0);
  auto* h = reinterpret_cast<BITMAPINFOHEADER*>(p.info.data());
  *h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), width, -height, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  int stride = (width * 3 + 3) / 4 * 4;
  p.bits.assign(static_cast<size_t>(stride) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      std::memset(&p.bits[static_cast<size_t>(y) * stride + 3 * x], grey.pixels[static_cast<size_t>(y) * width + x], 3);
  return p;
}

struct PageTiming {
  double printMs = 0;
  size_t bandBytes = 0;
};

PageTiming PrintOnce(const std::u16string& printer, const orbell_print::JobSettings& s,
                     const orbell_print::SourcePicture& picture) {
  PageTiming t;
  HDC dc = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, s.get());
  if (!dc) return t;
  int w = GetDeviceCaps(dc, HORZRES), h = GetDeviceCaps(dc, VERTRES);
  DOCINFOW doc{sizeof(DOCINFOW), u"bench", nullptr, nullptr, 0};
  auto start = Clock::now();
  StartDocW(dc, &doc);
  StartPage(dc);
  SetStretchBltMode(dc, HALFTONE);
  StretchDIBits(dc, 0, 0, w, h, 0, 0, picture.width, picture.height, picture.bits.data(), picture.bitmapInfo(),
                DIB_RGB_COLORS, SRCCOPY);
  if (SURFOBJ* band = winplat::PrinterDCFromHandle(dc)->band_bitmap()) t.bandBytes = band->cjBits;
  EndPage(dc);
  EndDoc(dc);
  t.printMs = Ms(Clock::now() - start);
  DeleteDC(dc);
  return t;
}

double MemcpyMs(size_t bytes, int reps) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  auto start = Clock::now();
  for (int i = 0; i < reps; ++i) {
    std::memcpy(to.data(), from.data(), bytes);
    asm volatile("" : : "r"(to.data()) : "memory");
  }
  return Ms(Clock::now() - start) / reps;
}

// orbell-print as its own process; its peak resident set in KiB.
long PeakOfPrintTool(const std::string& machine, const std::string& picture) {
  std::vector<std::string> args = {ORBELL_PRINT_B, "--tape", "24mm", "--length", "1000", "--machine", machine, picture};
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return usage.ru_maxrss;
}

}  // namespace

int main() {
  std::string root = (std::filesystem::temp_directory_path() / "orbell-bench-print-XXXXXX").string();
  if (!::mkdtemp(root.data())) return 1;
  std::string error;
  std::u16string printer;
  orbell_print::PrintOptions o;
  o.tape = "24mm";
  o.lengthMm = 1000;
  o.image = "bench";
  if (!orbell_print::UseMachineRoot(root + "/machine", &error) || !orbell_print::EnsurePrinter(u"", &printer, &error)) {
    std::fprintf(stderr, "bench_print_path: %s\n", error.c_str());
    return 1;
  }
  auto settings = orbell_print::BuildJobSettings(printer, o, &error);
  if (!settings) return std::fprintf(stderr, "bench_print_path: %s\n", error.c_str()), 1;
  orbell_print::SourcePicture picture = MakePicture(14173, 340);
  const int reps = 5;
  std::vector<double> times;
  size_t bandBytes = 0;
  for (int i = 0; i < reps; ++i) {
    PageTiming t = PrintOnce(printer, *settings, picture);
    times.push_back(t.printMs);
    bandBytes = t.bandBytes;
  }
  std::sort(times.begin(), times.end());
  double copy = MemcpyMs(bandBytes, 200);
  std::printf("1 m x 24 mm landscape label at 360 dpi: StartDoc to the last byte %.1f ms (median of %d); "
              "memcpy of the %zu-byte band bitmap %.3f ms; ratio %.0f\n",
              times[reps / 2], reps, bandBytes, copy, times[reps / 2] / copy);
  std::string png = root + "/label.png";
  tape_image::GreyImage grey{picture.width, picture.height, {}};
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x)
      grey.pixels.push_back(picture.bits[static_cast<size_t>(y) * ((picture.width * 3 + 3) / 4 * 4) + 3 * x]);
  if (!tape_image::WritePng(grey, png, &error)) return std::fprintf(stderr, "bench_print_path: %s\n", error.c_str()), 1;
  long peak = PeakOfPrintTool(root + "/machine", png);
  std::printf("orbell-print peak resident memory for that label: %ld KiB\n", peak);
  std::filesystem::remove_all(root);
  return peak > 0 ? 0 : 1;
}
