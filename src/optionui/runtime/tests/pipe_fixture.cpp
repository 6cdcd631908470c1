/*
 * Implements the recording callback and the listener's life cycle for the pipe tests. Start
 * creates the listener and runs its wait loop on a thread, the callback fills the shared Served
 * record under its lock, and Stop signals the event and joins the loop before TearDown destroys
 * the listener.
 */
#include "pipe_fixture.h"

#include <string_view>

namespace outest {

int WINAPI RecordingCallback(POU_PIPE_CLINENT_INFO client, LPBYTE request, DWORD requestLength, LPBYTE reply,
                             DWORD replyRoom, LPDWORD replyLength, LPVOID value, HANDLE stopEvent) {
  auto* s = static_cast<Served*>(value);
  std::string text(reinterpret_cast<const char*>(request), requestLength);
  {
    std::lock_guard g(s->lock);
    s->requests.push_back(text);
    s->clients.push_back(*client);
    s->rooms.push_back(replyRoom);
  }
  // Signalled after the record is complete, so a waiter that wakes finds this call already
  // counted.
  SetEvent(s->called);
  if (!stopEvent) return 0;
  if (text == "refuse") return 0;
  if (text == "hold") WaitForSingleObject(s->release, INFINITE);
  if (text == "overlong") {
    *replyLength = replyRoom + 1;
    return 1;
  }
  std::string answer = "re:" + text;
  if (text.rfind("big:", 0) == 0) answer.assign(std::stoul(text.substr(4)), 'b');
  // The answer is cut to the room: with room for 4920 bytes, "big:5000" yields 4920.
  DWORD n = static_cast<DWORD>(std::min<size_t>(answer.size(), replyRoom));
  CopyMemory(reply, answer.data(), n);
  *replyLength = n;
  return 1;
}

void PipeListenerTest::Start(DWORD bufferSize, DWORD instances, DWORD workers) {
  stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  listener_ = CouPipeListenerInit(kPipePath, bufferSize, instances, workers, 10000, stop_, RecordingCallback,
                                  &served_);
  ASSERT_NE(listener_, nullptr) << RtouGetLastError();
  loop_ = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        auto* self = static_cast<PipeListenerTest*>(p);
        self->loopResult_ = CouPipeListenerWaitProc(self->listener_);
        return 0;
      },
      this, 0, nullptr);
  ASSERT_NE(loop_, nullptr);
}

BOOL PipeListenerTest::Stop() {
  // A repeated call returns the stored result, so TearDown can follow a test that stopped the loop
  // itself.
  if (!loop_) return loopResult_;
  SetEvent(stop_);
  WaitForSingleObject(loop_, INFINITE);
  CloseHandle(loop_);
  loop_ = nullptr;
  return loopResult_;
}

void PipeListenerTest::WaitForCalls(size_t n) {
  while (served_.count() < n) WaitForSingleObject(served_.called, INFINITE);
}

void PipeListenerTest::TearDown() {
  Stop();
  if (listener_) {
    EXPECT_TRUE(CouPipeListenerDestroy(listener_, 10000));
  }
  // Closed last, because the listener was created with this event.
  if (stop_) CloseHandle(stop_);
  testkit::MachineTest::TearDown();
}

}  // namespace outest
