#include "gdi/call_log.h"

#include <winplat/gdi_control.h>

#include <mutex>
#include <vector>

namespace winplat {
namespace {
struct Log {
  std::mutex lock;
  std::vector<std::string> calls;
};
Log& log() {
  static auto* l = new Log;
  return *l;
}
}  // namespace

namespace gdi {
void log_call(const std::string& name) {
  std::lock_guard g(log().lock);
  log().calls.push_back(name);
}
}  // namespace gdi

std::vector<std::string> GdiCallLog() {
  std::lock_guard g(log().lock);
  return log().calls;
}

void ClearGdiCallLog() {
  std::lock_guard g(log().lock);
  log().calls.clear();
}

}  // namespace winplat
