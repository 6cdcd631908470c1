// The monitor's filter on a 1 m label and on a 100-label job across 24 mm tape: the walk alone (with
// lines clipped to 12 mm tape, too), the override walk that mirrors every line, and WritePort's whole
// data path to a port below that takes everything, each beside a memcpy of the same bytes in the same
// 4096-byte pieces.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "langmon/data_path.h"
#include "langmon/lm_model.h"
#include "langmon/port_guard.h"
#include "langmon/port_hooks.h"
#include "langmon/port_record.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kDpi = kModelA ? 300 : 360;
constexpr uint16_t kDots24 = kModelA ? 238 : 256;
constexpr DWORD kDots12 = kModelA ? 120 : 144;

void Packet(Bytes& s, uint8_t command, std::initializer_list<uint8_t> params) {
  uint8_t sum = command;
  s.insert(s.end(), {0x1B, 0x7B, uint8_t(params.size() + 3), command});
  for (uint8_t b : params) s.push_back(b), sum = uint8_t(sum + b);
  s.insert(s.end(), {sum, 0x7D});
}

// Labels of `mm` each: L, one raster block per line (the driver writes one line per block), FF.
Bytes Labels(int count, int mm) {
  Bytes s;
  Packet(s, 'C', {1, 2, 0, 0});
  Packet(s, 'D', {5});
  int lines = mm * kDpi * 10 / 254;
  for (int label = 0; label < count; ++label) {
    Packet(s, 'L', {uint8_t(lines), uint8_t(lines >> 8), 0, 0});
    for (int l = 0; l < lines; ++l) {
      s.insert(s.end(), {0x1B, 0x2E, 0, 0, 0, 1, uint8_t(kDots24), uint8_t(kDots24 >> 8)});
      for (int b = 0; b < (kDots24 + 7) / 8; ++b) s.push_back(uint8_t(l * 7 + b));
    }
    s.push_back(0x0C);
  }
  s.insert(s.end(), {0x1B, 0x7B, 0x03, 0x40, 0x40, 0x7D});
  return s;
}

const Bytes& Stream(int which) {
  static const Bytes oneMetre = Labels(1, 1000), hundred = Labels(100, 30);
  return which == 0 ? oneMetre : hundred;
}

BOOL WINAPI TakeAll(HANDLE, LPBYTE data, DWORD size, LPDWORD written) {
  benchmark::DoNotOptimize(data[size - 1]);
  *written = size;
  return TRUE;
}

BOOL WINAPI ReadyPrinter(HANDLE, DWORD, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD outSize, LPDWORD returned) {
  BYTE block[kLmStatusBlockSize] = {};
  block[3] = 5;
  block[23] = 1;
  *returned = std::min<DWORD>(outSize, sizeof block);
  std::memcpy(out, block, *returned);
  return TRUE;
}

struct Port {
  std::vector<uint8_t> storage;
  LM_PORT_RECORD* r;
  Port() : storage(LmRecordSize(6), 0) {
    r = reinterpret_cast<LM_PORT_RECORD*>(storage.data());
    r->PortName = LmRecordNameStorage(r);
    std::memcpy(r->PortName, u"USB001", 14);
    r->LowerMonitor.pfnWritePort = &TakeAll;
    r->LowerMonitor.pfnGetPrinterDataFromPort = &ReadyPrinter;
    r->Guard = CreatePortGuard();
    TryTakePortJob(r);
    r->Streaming = r->HeaderParsed = 1;
    r->Dpi = kDpi;
    r->LengthFromData = 1;
    r->PrintableDots = 0xFFFF;
    r->PaperCode = 263;
    r->LastCounter = 0xFFFF;
  }
  ~Port() { DestroyPortGuard(r->Guard); }
  // A new job on the same port: the walk's per-job state from the start.
  void Restart() {
    r->IndexCount = r->LabelsPerCopy = r->LabelCounter = 0;
    r->JobEndSeen = r->PacketBytes = r->CarryBytes = 0;
    r->PagesSent = r->PagesSentPeak = 0;
  }
};

void BM_Walk(benchmark::State& state) {
  const Bytes& s = Stream(int(state.range(0)));
  Port port;
  if (state.range(1)) port.r->PrintableDots = kDots12;
  for (auto _ : state) {
    port.Restart();
    for (size_t at = 0; at < s.size();) {
      DWORD out = 0;
      DWORD used = FilterChunk(port.r, s.data() + at, DWORD(s.size() - at), &out);
      benchmark::DoNotOptimize(port.r->PacketBuffer[out ? out - 1 : 0]);
      port.r->IndexCount = 0;
      at += used;
      if (!used) std::abort();
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_MirrorWalk(benchmark::State& state) {
  const Bytes& s = Stream(int(state.range(0)));
  Port port;
  port.r->MirrorOverride = 1;
  Bytes out(4096 + 16);
  for (auto _ : state) {
    for (size_t at = 0; at < s.size();) {
      DWORD n = 0, piece = DWORD(std::min<size_t>(4096, s.size() - at));
      DWORD used = FilterPrintStream(port.r, s.data() + at, piece, out.data(), &n);
      benchmark::DoNotOptimize(out[n ? n - 1 : 0]);
      at += used ? used : piece;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_WritePort(benchmark::State& state) {
  const Bytes& s = Stream(int(state.range(0)));
  Port port;
  for (auto _ : state) {
    port.Restart();
    for (size_t at = 0; at < s.size();) {
      DWORD taken = 0;
      DWORD piece = DWORD(std::min<size_t>(4096, s.size() - at));
      WritePortData(port.r, const_cast<BYTE*>(s.data() + at), piece, &taken);
      if (port.r->UserCancelled) std::abort();
      at += taken;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

void BM_Memcpy(benchmark::State& state) {
  const Bytes& s = Stream(int(state.range(0)));
  Bytes out(4096);
  for (auto _ : state) {
    for (size_t at = 0; at < s.size(); at += 4096) {
      size_t n = std::min<size_t>(4096, s.size() - at);
      std::memcpy(out.data(), s.data() + at, n);
      benchmark::DoNotOptimize(out[n - 1]);
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

// Argument 0: 0 the 1 m label, 1 the 100-label job; argument 1 of the walk: lines clipped to 12 mm.
BENCHMARK(BM_Memcpy)->ArgNames({"job"})->Arg(0)->Arg(1);
BENCHMARK(BM_Walk)->ArgNames({"job", "clip"})->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1});
BENCHMARK(BM_MirrorWalk)->ArgNames({"job"})->Arg(0)->Arg(1);
BENCHMARK(BM_WritePort)->ArgNames({"job"})->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv) {
  std::string root = (std::filesystem::temp_directory_path() / "bench_langmon-XXXXXX").string();
  if (!mkdtemp(root.data())) return 1;
  winplat::UseMachine(root);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove_all(root, ec);
  return 0;
}
