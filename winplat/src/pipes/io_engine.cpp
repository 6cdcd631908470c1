#include "pipes/io_engine.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <thread>

namespace winplat::pipes {
namespace {

class Engine {
 public:
  Engine() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    std::thread([this] { run(); }).detach();
  }

  void add(std::weak_ptr<Pollable> object) {
    std::lock_guard guard(lock_);
    objects_.push_back(std::move(object));
  }

  void wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_fd_, &one, sizeof one);
  }

 private:
  std::vector<std::weak_ptr<Pollable>> snapshot() {
    std::lock_guard guard(lock_);
    std::erase_if(objects_, [](const auto& w) { return w.expired(); });
    return objects_;
  }

  void run() {
    for (;;) {
      auto objects = snapshot();
      std::vector<pollfd> fds{{wake_fd_, POLLIN, 0}};
      std::vector<size_t> owner{0};
      for (size_t i = 0; i < objects.size(); ++i) {
        auto object = objects[i].lock();  // not kept across the poll, so a closed end can go
        if (!object) continue;
        object->interest(fds);
        owner.resize(fds.size(), i);
      }
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) continue;
      if (fds[0].revents) {
        uint64_t count = 0;
        [[maybe_unused]] ssize_t n = ::read(wake_fd_, &count, sizeof count);
      }
      size_t last = SIZE_MAX;
      for (size_t f = 1; f < fds.size(); ++f) {
        if (!fds[f].revents || owner[f] == last) continue;
        last = owner[f];
        if (auto object = objects[owner[f]].lock()) object->progress();
      }
    }
  }

  int wake_fd_;
  std::mutex lock_;
  std::vector<std::weak_ptr<Pollable>> objects_;
};

Engine& engine() {
  static auto* e = new Engine;  // the thread runs until the process ends
  return *e;
}

}  // namespace

void watch(std::weak_ptr<Pollable> object) {
  engine().add(std::move(object));
  engine().wake();
}

void wake_engine() { engine().wake(); }

}  // namespace winplat::pipes
