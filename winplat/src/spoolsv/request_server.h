// The spooler service's end of the pipe "\\.\pipe\spoolss": one thread listens, each connection gets a
// thread that reads one request, answers it as the client (impersonating the pipe's client) and ends.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace winplat::spoolsv {

using RequestHandler = std::function<std::vector<uint8_t>(DWORD client_pid, std::span<const uint8_t> request)>;

class RequestServer {
 public:
  RequestServer() = default;
  ~RequestServer() { stop(); }
  RequestServer(const RequestServer&) = delete;
  RequestServer& operator=(const RequestServer&) = delete;

  // False with `error` set; ERROR_SERVICE_ALREADY_RUNNING when the machine's pipe is served already.
  bool start(RequestHandler handler, DWORD& error);
  // Ends the listener and waits (bounded) for the requests in progress.
  void stop();

 private:
  // What the request threads share; a thread still inside a slow handler keeps it alive.
  struct Shared {
    RequestHandler handler;
    std::mutex lock;
    std::condition_variable idle;
    int serving = 0;
  };

  void listen(HANDLE first);
  static void serve(const std::shared_ptr<Shared>& shared, HANDLE pipe);

  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
  HANDLE stop_event_ = nullptr;
  std::thread listener_;
};

}  // namespace winplat::spoolsv
