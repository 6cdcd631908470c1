// orbell-print beside a peer print path for the same picture: a 1 m x 24 mm black-and-white label at
// 360 dpi (a 1-bit PNG that records its resolution), printed by orbell-print (model B, to the stream)
// and by the peer's two filters piped into each other, as whole processes, alternating. Reports the
// median wall time, CPU time (user + system) and peak resident memory of each, and a tiny text label's
// wall time. bench/print/peer_cups.sh fetches the peer and runs this.
//   bench_peer_cups ORBELL_PRINT MACHINE_DIR WORK_DIR FILTER1 FILTER2 PPD LIBRARY_DIR [RUNS]
#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 14173;  // 1000 mm at 360 dpi
constexpr int kHeight = 340;   // 24 mm
constexpr double kDpi = 360;

// Stripes of a barcode on the upper part, a diagonal hatch below.
bool Black(int x, int y) { return y < 200 ? (x / 3) % 5 < 2 : (x + y) % 7 == 0; }

bool WritePicture(const std::string& path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!file) return false;
  std::vector<png_byte> row((kWidth + 7) / 8);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, kWidth, kHeight, 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  auto ppm = static_cast<png_uint_32>(kDpi / 0.0254 + 0.5);
  png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (int x = 0; x < kWidth; ++x)
      if (!Black(x, y)) row[x / 8] |= static_cast<png_byte>(0x80 >> (x % 8));  // 1 is white
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

struct Sample {
  double wallMs = 0, cpuMs = 0;
  long peakKiB = 0;  // the larger process's peak resident set
  bool ok = false;
};

double CpuMs(const rusage& u) {
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(u.ru_utime) + ms(u.ru_stime);
}

struct Spawned {
  pid_t pid = -1;
};

// Starts argv with stdin/stdout from the given descriptors (-1: /dev/null) and the extra environment.
Spawned Start(const std::vector<std::string>& args, int in, int out, const std::vector<std::string>& env) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (in >= 0) posix_spawn_file_actions_adddup2(&fa, in, 0);
  else posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  if (out >= 0) posix_spawn_file_actions_adddup2(&fa, out, 1);
  else posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> envs = env;
  for (char** e = environ; *e; ++e) envs.emplace_back(*e);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  Spawned s;
  if (posix_spawn(&s.pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) s.pid = -1;
  posix_spawn_file_actions_destroy(&fa);
  return s;
}

bool Wait(const Spawned& s, rusage* usage) {
  int status = 0;
  return s.pid > 0 && wait4(s.pid, &status, 0, usage) == s.pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

Sample RunOne(const std::vector<std::string>& args) {
  Sample r;
  auto start = Clock::now();
  Spawned s = Start(args, -1, -1, {});
  rusage u{};
  r.ok = Wait(s, &u);
  r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.cpuMs = CpuMs(u);
  r.peakKiB = u.ru_maxrss;
  return r;
}

// filter1 FILE | filter2 > out, each with the PPD in its environment.
Sample RunPipeline(const std::string& filter1, const std::string& filter2, const std::string& picture,
                   const std::string& out, const std::vector<std::string>& env) {
  Sample r;
  int fds[2];
  // Close-on-exec everywhere: a filter that kept the pipe's write end would never see its input end.
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  int sink = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  auto start = Clock::now();
  Spawned a = Start({filter1, "1", "bench", "label", "1", "", picture}, -1, fds[1], env);
  Spawned b = Start({filter2, "1", "bench", "label", "1", ""}, fds[0], sink, env);
  ::close(fds[0]);
  ::close(fds[1]);
  ::close(sink);
  rusage ua{}, ub{};
  bool okA = Wait(a, &ua), okB = Wait(b, &ub);
  r.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.ok = okA && okB;
  r.cpuMs = CpuMs(ua) + CpuMs(ub);
  r.peakKiB = std::max(ua.ru_maxrss, ub.ru_maxrss);
  return r;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
  std::vector<double> wall, cpu, peak;
  void Add(const Sample& s) {
    wall.push_back(s.wallMs);
    cpu.push_back(s.cpuMs);
    peak.push_back(static_cast<double>(s.peakKiB));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr, "usage: bench_peer_cups ORBELL_PRINT MACHINE_DIR WORK_DIR FILTER1 FILTER2 PPD LIBRARY_DIR [RUNS]\n");
    return 2;
  }
  std::string orbell = argv[1], machine = argv[2], work = argv[3], filter1 = argv[4], filter2 = argv[5], ppd = argv[6];
  std::string libs = argv[7];
  int runs = argc > 8 ? std::max(10, std::atoi(argv[8])) : 11;
  std::string picture = work + "/label-1m-24mm-360dpi.png";
  if (!WritePicture(picture)) return std::fprintf(stderr, "cannot write %s\n", picture.c_str()), 1;
  std::vector<std::string> env = {"PPD=" + ppd, "CONTENT_TYPE=image/png", "LD_LIBRARY_PATH=" + libs};
  std::vector<std::string> picturePrint = {orbell,    "--model", "B", "--tape", "24mm", "--machine",
                                           machine,   "--out",   work + "/orbell.prn", picture};
  std::vector<std::string> tinyLabel = {orbell, "--model", "B", "--tape", "12mm", "--machine", machine,
                                        "--out", work + "/tiny.prn", "--text", "A"};
  // The first run of each installs the printer or loads the files into the page cache.
  if (!RunOne(picturePrint).ok || !RunPipeline(filter1, filter2, picture, work + "/peer.out", env).ok)
    return std::fprintf(stderr, "a warm-up run failed\n"), 1;
  Series ours, peer, tiny;
  for (int i = 0; i < runs; ++i) {
    Sample a = RunOne(picturePrint), b = RunPipeline(filter1, filter2, picture, work + "/peer.out", env),
           c = RunOne(tinyLabel);
    if (!a.ok || !b.ok || !c.ok) return std::fprintf(stderr, "run %d failed\n", i), 1;
    ours.Add(a);
    peer.Add(b);
    tiny.Add(c);
  }
  double oc = Median(ours.cpu), pc = Median(peer.cpu), ow = Median(ours.wall), pw = Median(peer.wall);
  double op = Median(ours.peak), pp = Median(peer.peak);
  std::printf("1 m x 24 mm 1-bit picture at 360 dpi, median of %d alternating runs:\n", runs);
  std::printf("  orbell-print (model B, to the stream): CPU %7.1f ms  wall %7.1f ms  peak %6.0f KiB\n", oc, ow, op);
  std::printf("  peer filters (raster, then label):    CPU %7.1f ms  wall %7.1f ms  peak %6.0f KiB (larger filter)\n",
              pc, pw, pp);
  std::printf("  ratio orbell-print / peer:            CPU %7.2f     wall %7.2f     peak %6.2f\n", oc / pc, ow / pw,
              op / pp);
  std::printf("tiny text label (12 mm, \"A\"): wall %.1f ms, CPU %.1f ms (median of %d)\n", Median(tiny.wall),
              Median(tiny.cpu), runs);
  return 0;
}
