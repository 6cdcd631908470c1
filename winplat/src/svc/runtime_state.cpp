#include "svc/runtime_state.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "svc/database.h"

namespace winplat::svc {
namespace kp = kernel::processes;
namespace {

constexpr uint32_t kMagic = 0x53564331;  // "SVC1"

struct FixedPart {
  uint32_t magic;
  SERVICE_STATUS_PROCESS status;
  ProcessKey process;
  uint32_t connected, control_seq, control, reply_seq, reply_error;
  uint32_t holder_count, arg_count;
};

std::filesystem::path file_of(const std::string& key) { return state_dir() / (key + ".state"); }

class Reader {
 public:
  explicit Reader(std::vector<char> bytes) : bytes_(std::move(bytes)) {}
  bool take(void* out, size_t n) {
    if (bytes_.size() - at_ < n) return false;
    std::memcpy(out, bytes_.data() + at_, n);
    at_ += n;
    return true;
  }

 private:
  std::vector<char> bytes_;
  size_t at_ = 0;
};

bool parse(Reader& in, Runtime& r) {
  FixedPart f{};
  if (!in.take(&f, sizeof f) || f.magic != kMagic) return false;
  r.status = f.status;
  r.process = f.process;
  r.connected = f.connected;
  r.control_seq = f.control_seq;
  r.control = f.control;
  r.reply_seq = f.reply_seq;
  r.reply_error = f.reply_error;
  r.holders.resize(f.holder_count);
  for (auto& h : r.holders)
    if (!in.take(&h, sizeof h)) return false;
  for (uint32_t i = 0; i < f.arg_count; ++i) {
    uint32_t n = 0;
    if (!in.take(&n, sizeof n)) return false;
    std::u16string arg(n, u'\0');
    if (!in.take(arg.data(), n * sizeof(char16_t))) return false;
    r.args.push_back(std::move(arg));
  }
  return true;
}

Runtime fresh() {
  Runtime r;
  set_stopped(r, NO_ERROR);
  return r;
}

void refresh(Runtime& r) {
  std::erase_if(r.holders, [](const Holder& h) { return h.count == 0 || !kp::alive(h.process); });
  if (r.active() && !kp::alive(r.process)) set_stopped(r, ERROR_PROCESS_ABORTED);
}

}  // namespace

uint32_t Runtime::handle_count() const {
  uint32_t n = 0;
  for (const auto& h : holders) n += h.count;
  return n;
}

Runtime load_runtime(const std::string& key) {
  std::ifstream file(file_of(key), std::ios::binary);
  Runtime r;
  if (!file) {
    r = fresh();
  } else {
    Reader in(std::vector<char>(std::istreambuf_iterator<char>(file), {}));
    if (!parse(in, r)) r = fresh();
  }
  refresh(r);
  return r;
}

void store_runtime(const std::string& key, const Runtime& r) {
  FixedPart f{kMagic,
              r.status,
              r.process,
              r.connected,
              r.control_seq,
              r.control,
              r.reply_seq,
              r.reply_error,
              static_cast<uint32_t>(r.holders.size()),
              static_cast<uint32_t>(r.args.size())};
  std::string bytes(reinterpret_cast<const char*>(&f), sizeof f);
  for (const auto& h : r.holders) bytes.append(reinterpret_cast<const char*>(&h), sizeof h);
  for (const auto& a : r.args) {
    uint32_t n = static_cast<uint32_t>(a.size());
    bytes.append(reinterpret_cast<const char*>(&n), sizeof n);
    bytes.append(reinterpret_cast<const char*>(a.data()), a.size() * sizeof(char16_t));
  }
  auto target = file_of(key), temp = target;
  temp += ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::system_error(EIO, std::generic_category(), "service state");
  }
  std::filesystem::rename(temp, target);
}

void erase_runtime(const std::string& key) {
  std::error_code ec;
  std::filesystem::remove(file_of(key), ec);
}

void set_stopped(Runtime& r, DWORD exit_code) {
  DWORD type = r.status.dwServiceType;
  r.status = SERVICE_STATUS_PROCESS{};
  r.status.dwServiceType = type;
  r.status.dwCurrentState = SERVICE_STOPPED;
  r.status.dwWin32ExitCode = exit_code;
  r.process = ProcessKey{};
  r.connected = 0;
}

void add_holder(Runtime& r) {
  auto self = kp::self_key();
  for (auto& h : r.holders)
    if (h.process == self) {
      ++h.count;
      return;
    }
  r.holders.push_back({self, 1});
}

void drop_holder(Runtime& r) {
  auto self = kp::self_key();
  for (auto& h : r.holders)
    if (h.process == self && h.count) --h.count;
  std::erase_if(r.holders, [](const Holder& h) { return h.count == 0; });
}

}  // namespace winplat::svc
