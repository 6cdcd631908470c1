// A parameter block comes from a file anyone with the file's rights can write: whatever its bytes, the
// parser stays inside them, and a block it accepts builds again into a block that parses to the same
// record.
#include <cstdint>
#include <cstring>

#include <windows.h>

#include "langmon/param_block.h"

namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

bool SameRecord(const PARAM_RECORD& a, const PARAM_RECORD& b) {
  // The name is left out: a code-page round trip of arbitrary bytes need not give them back.
  return a.Sequence == b.Sequence &&
         a.DirectoryKey == b.DirectoryKey && a.Mode == b.Mode && std::memcmp(a.Table1, b.Table1, sizeof a.Table1) == 0 &&
         std::memcmp(a.Table2, b.Table2, sizeof a.Table2) == 0 && a.ParameterId == b.ParameterId &&
         a.ExtraCount == b.ExtraCount && std::memcmp(a.Extra, b.Extra, a.ExtraCount) == 0 &&
         a.DataLength == b.DataLength && std::memcmp(a.Data, b.Data, a.DataLength) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x10000) return 0;
  PARAM_RECORD record{};
  PARAM_ERROR error{};
  bool ok = ParseParamBlock(data, static_cast<DWORD>(size), &record, &error);
  Require(ok == (error.kind == 0));
  if (ok) {
    Require(record.Mode <= 1);
    Require(record.ExtraCount <= 10 && record.DataLength <= 4320);
    DWORD rebuiltSize = 0;
    BYTE* rebuilt = BlockFromRecord(record, &rebuiltSize);
    if (rebuilt) {  // a block may leave out the identity or length section; those records do not build
      PARAM_RECORD again{};
      Require(ParseParamBlock(rebuilt, rebuiltSize, &again, &error));
      Require(SameRecord(record, again));
      ClearParamRecord(&again);
      GlobalFree(rebuilt);
    }
  }
  ClearParamRecord(&record);
  return 0;
}
