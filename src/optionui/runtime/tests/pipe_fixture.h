// A pipe listener run by the test process, with a callback that records what it serves, and the
// children that act as its clients in processes of their own.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "optionui/runtime/ou_pipe.h"
#include "testkit/machine_test.h"

namespace outest {

inline constexpr WCHAR kPipeName[] = u"OuTestPipe";
inline constexpr WCHAR kPipePath[] = u"\\\\.\\pipe\\OuTestPipe";

// Requests are text. The callback answers "re:" + request, except:
//   "refuse"       returns 0: the connection ends
//   "overlong"     claims one byte more than the room holds
//   "big:N"        answers N bytes 'b'
//   "hold"         answers only once `release` is set
struct Served {
  std::mutex lock;
  std::vector<std::string> requests;
  std::vector<OU_PIPE_CLINENT_INFO> clients;
  std::vector<DWORD> rooms;
  HANDLE called = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~Served() {
    CloseHandle(called);
    CloseHandle(release);
  }
  size_t count() {
    std::lock_guard g(lock);
    return requests.size();
  }
};

int WINAPI RecordingCallback(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength, LPBYTE reply,
                             DWORD replyRoom, LPDWORD replyLength, LPVOID value, HANDLE stopEvent);

class PipeListenerTest : public testkit::MachineTest {
 protected:
  void TearDown() override;
  // Creates the listener and runs its wait loop on a thread.
  void Start(DWORD bufferSize, DWORD instances, DWORD workers);
  // Signals the stop event and waits for the loop; its result.
  BOOL Stop();
  // Waits until the callback has been called `n` times in all.
  void WaitForCalls(size_t n);

  Served served_;
  HANDLE stop_ = nullptr;
  POU_PIPE_LISTENER_INFO listener_ = nullptr;
  HANDLE loop_ = nullptr;
  BOOL loopResult_ = FALSE;
};

}  // namespace outest
