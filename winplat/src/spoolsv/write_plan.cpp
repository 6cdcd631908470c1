#include "spoolsv/write_plan.h"

#include <winplat/control.h>

#include <charconv>
#include <string>

#include "spoolsv/despool_job.h"

namespace winplat::spoolsv {
namespace {

constexpr size_t kRandomMost = 8192;

bool number(std::string_view text, uint64_t* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

WritePlan::WritePlan(std::string_view text) : fixed_(kWriteChunk) {
  uint64_t n = 0;
  if (text.starts_with("random:") && number(text.substr(7), &n)) {
    random_ = true;
    state_ = n;
  } else if (number(text, &n) && n > 0 && n <= kWriteChunk) {
    fixed_ = static_cast<size_t>(n);
  }
}

WritePlan WritePlan::machine() { return WritePlan(MachineSetting("spooler", "WritePlan", "")); }

// splitmix64: a defined sequence for every seed.
size_t WritePlan::next() {
  if (!random_) return fixed_;
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  return static_cast<size_t>(z % kRandomMost) + 1;
}

}  // namespace winplat::spoolsv
