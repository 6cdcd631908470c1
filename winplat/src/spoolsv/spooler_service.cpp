#include "spoolsv/spooler_service.h"

#include <chrono>

#include "base/utf16.h"
#include "spool/printer_store.h"
#include "spool/spool_names.h"
#include "spoolsv/request_handlers.h"

namespace winplat::spoolsv {
namespace {

constexpr DWORD kWatchMs = 100;
constexpr int kRescanEvery = 10;  // watch rounds between looks for newly registered monitors
constexpr DWORD kStopWaitMs = 30000;

std::u16string upper(std::u16string_view s) {
  std::u16string u(s);
  for (auto& c : u)
    if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
  return u;
}

}  // namespace

bool SpoolerService::start(DWORD& error) {
  if (running_) {
    error = ERROR_SERVICE_ALREADY_RUNNING;
    return false;
  }
  spool::ensure_state();
  bool served = server_.start(
      [this](DWORD pid, std::span<const uint8_t> request) {
        RequestContext ctx{monitors_, xcv_, pid};
        return handle_request(ctx, request);
      },
      error);
  if (!served) return false;
  monitors_.load_registered();
  stopping_ = false;
  running_ = true;
  watcher_ = std::thread([this] { watch(); });
  return true;
}

void SpoolerService::stop() {
  if (!running_) return;
  server_.stop();
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    wake_.notify_all();
  }
  watcher_.join();
  for (auto& [name, d] : despoolers_) d->stop();
  bool stuck = false;
  for (auto& [name, d] : despoolers_) {
    if (d->wait_end(kStopWaitMs)) continue;
    stuck = true;
    (void)d.release();  // still inside a monitor call: its thread keeps the object
  }
  despoolers_.clear();
  xcv_.close_all();
  if (!stuck) monitors_.unload();  // a monitor call still running keeps its library
  running_ = false;
}

void SpoolerService::watch() {
  for (int round = 0;; ++round) {
    if (round % kRescanEvery == kRescanEvery - 1) monitors_.load_registered();
    keep_despoolers();
    std::unique_lock guard(lock_);
    if (wake_.wait_for(guard, std::chrono::milliseconds(kWatchMs), [&] { return stopping_; })) return;
  }
}

void SpoolerService::keep_despoolers() {
  for (auto it = despoolers_.begin(); it != despoolers_.end();)
    it = it->second->ended() ? despoolers_.erase(it) : std::next(it);
  for (const auto& name : spool::printer_names()) {
    auto key = upper(name);
    if (!despoolers_.count(key)) despoolers_.emplace(key, std::make_unique<Despooler>(monitors_, name));
  }
}

namespace {

std::mutex g_lock;
std::unique_ptr<SpoolerService> g_service;

}  // namespace

bool start_process_service(DWORD& error) {
  std::lock_guard guard(g_lock);
  if (g_service) {
    error = ERROR_SERVICE_ALREADY_RUNNING;
    return false;
  }
  auto service = std::make_unique<SpoolerService>();
  if (!service->start(error)) return false;
  g_service = std::move(service);
  return true;
}

void stop_process_service() {
  std::unique_ptr<SpoolerService> service;
  {
    std::lock_guard guard(g_lock);
    service.swap(g_service);
  }
  if (service) service->stop();
}

}  // namespace winplat::spoolsv
