// How the despooler cuts a job's data into WritePort calls, from machine.ini [spooler] WritePlan: empty
// for kWriteChunk bytes a call, a number N for N bytes a call, "random:SEED" for sizes of 1 to 8192 bytes
// drawn from SEED (the same seed gives the same cuts). A plan it cannot read is the default.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace winplat::spoolsv {

class WritePlan {
 public:
  explicit WritePlan(std::string_view text);
  // The machine's plan as machine.ini gives it now.
  static WritePlan machine();
  // The size of the next piece read from the spool file.
  size_t next();

 private:
  size_t fixed_;
  bool random_ = false;
  uint64_t state_ = 0;
};

}  // namespace winplat::spoolsv
