/*
 * Runs the pipe listener in the test process and talks to it mostly from child processes, since
 * the listener limits and identifies its clients by process. A child connects, exchanges messages
 * and reports the first step that went wrong as its exit code; the test then compares that code
 * and what the callback recorded. The cases cover the limits on workers, on connections per
 * process and on message size, the ways a connection can end, and the order of stopping and
 * destroying. The client functions are tested from the test process itself.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "optionui/runtime/ou_pipe.h"
#include "pipe_fixture.h"
#include "testkit/child.h"
#include "winplat/clock_control.h"

namespace {

using outest::kPipeName;
using outest::kPipePath;

// Child exit codes: 0 = everything as expected, otherwise the number of the step that was not.
int Exchange(HANDLE pipe, const std::string& request, const std::string& expected) {
  if (!CouSendData(pipe, request.data(), static_cast<DWORD>(request.size()))) return 1;
  // Larger than the 4920-byte reply room these tests give the listener, so a reply is not cut on
  // the client's side.
  std::vector<char> buffer(8192);
  DWORD got = 0;
  if (!CouRecvData(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got)) return 2;
  return std::string(buffer.data(), got) == expected ? 0 : 3;
}

// Every argument is one request, answered "re:" + request on one connection.
TESTKIT_CHILD(exchange) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  // The step is added to 20 to keep it apart from the connect failure: a wrong reply exits with
  // 23, a failed send with 21.
  for (const std::string& request : args)
    if (int step = Exchange(pipe, request, "re:" + request)) return 20 + step;
  CloseHandle(pipe);
  return 0;
}

// Two requests written before either reply is read.
TESTKIT_CHILD(two_in_a_row) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  // Both messages may be waiting in the pipe at once, so the server must keep their boundaries and
  // not read "firstsecond" as one request.
  if (!CouSendData(pipe, "first", 5) || !CouSendData(pipe, "second", 6)) return 11;
  char buffer[64];
  DWORD got = 0;
  if (!CouRecvData(pipe, buffer, sizeof(buffer), &got) || std::string(buffer, got) != "re:first") return 12;
  if (!CouRecvData(pipe, buffer, sizeof(buffer), &got) || std::string(buffer, got) != "re:second") return 13;
  CloseHandle(pipe);
  return 0;
}

// args: request size, then "ok" (a reply comes, "re:" + request cut at the 4920-byte room) or "ends" (the
// server ends the connection).
TESTKIT_CHILD(sized_request) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  std::string request(std::stoul(args[0]), 'r');
  if (!CouSendData(pipe, request.data(), static_cast<DWORD>(request.size()))) return 11;
  std::vector<char> buffer(16384);
  DWORD got = 0;
  BOOL replied = CouRecvData(pipe, buffer.data(), static_cast<DWORD>(buffer.size()), &got);
  // Taken at once, before another call can replace the thread's error code.
  DWORD error = GetLastError();
  // A request of 4920 bytes would be answered with 4923 because of the "re:" prefix, so the reply
  // is cut to 4920.
  if (args[1] == "ok") return replied && got == std::min<size_t>(request.size() + 3, 4920) ? 0 : 12;
  if (replied || RtouGetLastError() != OU_ERR_READ) return 13;
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : 14;
}

// One exchange, then a read that only the server's end can finish.
TESTKIT_CHILD(waits_in_read) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  if (int step = Exchange(pipe, "hello", "re:hello")) return 20 + step;
  char buffer[16];
  DWORD got = 0;
  // Nothing further was requested, so this read blocks until the server closes its end. Success
  // would mean an unexpected message.
  if (ReadFile(pipe, buffer, sizeof(buffer), &got, nullptr)) return 11;
  DWORD error = GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : 12;
}

// args: count, event name. Holds `count` answered connections, sets the event, and keeps them until
// "OuTest.Leave" is set.
TESTKIT_CHILD(hold_connections) {
  std::vector<HANDLE> pipes;
  for (int i = 0; i < std::stoi(args[0]); ++i) {
    HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
    if (pipe == INVALID_HANDLE_VALUE) return 10;
    // Waiting for the answer proves that a worker has taken this connection, not just that the
    // pipe opened.
    if (Exchange(pipe, "n", "re:n")) return 11;
    pipes.push_back(pipe);
  }
  HANDLE held = CreateEventW(nullptr, TRUE, FALSE, std::u16string(args[1].begin(), args[1].end()).c_str());
  // Created before the held event is set, so the named object exists by the time the test wants to
  // signal it. Manual reset lets one signal release every holder.
  HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, u"Global\\OuTest.Leave");
  SetEvent(held);
  DWORD waited = WaitForSingleObject(leave, 60000);
  for (HANDLE p : pipes) CloseHandle(p);
  CloseHandle(held);
  CloseHandle(leave);
  return waited == WAIT_OBJECT_0 ? 0 : 12;
}

// A client process beyond its share: the connection opens, and ends before its request is answered.
TESTKIT_CHILD(over_share) {
  std::vector<HANDLE> pipes;
  for (DWORD i = 0; i < OU_PIPE_CONNECTIONS_PER_PEER; ++i) {
    HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
    if (pipe == INVALID_HANDLE_VALUE) return 10;
    if (Exchange(pipe, "n", "re:n")) return 11;
    pipes.push_back(pipe);
  }
  HANDLE extra = CouConnectToServer(nullptr, kPipeName);
  // Both outcomes count as a refusal: the connection does not open, or it opens and the exchange
  // fails. Only an answered request is an error.
  int result = extra != INVALID_HANDLE_VALUE && Exchange(extra, "extra", "re:extra") == 0 ? 12 : 0;
  if (extra != INVALID_HANDLE_VALUE) CloseHandle(extra);
  for (HANDLE p : pipes) CloseHandle(p);
  return result;
}

// Eight clients keep all eight workers busy; the ninth waits until one of them leaves.
TESTKIT_CHILD(ninth_waits) {
  std::vector<HANDLE> pipes;
  for (int i = 0; i < 8; ++i) {
    HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
    if (pipe == INVALID_HANDLE_VALUE) return 10;
    if (Exchange(pipe, "n", "re:n")) return 11;
    pipes.push_back(pipe);
  }
  // A plain open does not wait for a free instance, so it shows that all eight are taken.
  // CouConnectToServer would wait here instead.
  HANDLE busy = CreateFileW(kPipePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (busy != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PIPE_BUSY) return 12;
  CloseHandle(pipes[3]);
  HANDLE ninth = CouConnectToServer(nullptr, kPipeName);  // waits for the freed worker
  if (ninth == INVALID_HANDLE_VALUE) return 14;
  if (Exchange(ninth, "ninth", "re:ninth")) return 15;
  CloseHandle(ninth);
  // The fourth handle was already closed to free its worker and must not be closed twice.
  for (size_t i = 0; i < pipes.size(); ++i)
    if (i != 3) CloseHandle(pipes[i]);
  return 0;
}

// The callback's refusals end the connection; the client sees its pipe broken.
TESTKIT_CHILD(refused) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  if (!CouSendData(pipe, args[0].data(), static_cast<DWORD>(args[0].size()))) return 11;
  char buffer[8192];
  DWORD got = 0;
  if (CouRecvData(pipe, buffer, sizeof(buffer), &got)) return 12;
  // A failed receive must also report a length of zero, even when the callback claimed a reply, as
  // "overlong" does.
  return got == 0 ? 0 : 13;
}

// Sends one request and reads whatever comes: the reply, or the end of the pipe when the server stops
// before it could write it.
TESTKIT_CHILD(either_way) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  if (!CouSendData(pipe, args[0].data(), static_cast<DWORD>(args[0].size()))) return 11;
  char buffer[64];
  DWORD got = 0;
  // A failed receive is accepted, because the stop may come first. A reply that does arrive must
  // still be the right one.
  if (CouRecvData(pipe, buffer, sizeof(buffer), &got) && std::string(buffer, got) != "re:" + args[0]) return 12;
  CloseHandle(pipe);
  return 0;
}

// A reply longer than the buffer: its head is kept, the rest drained, and the call fails.
TESTKIT_CHILD(reply_too_long) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  if (!CouSendData(pipe, "big:600", 7)) return 11;
  char buffer[256];
  DWORD got = 0;
  // Cleared so that the error checked below can only come from this receive.
  SetLastError(0);
  if (CouRecvData(pipe, buffer, sizeof(buffer), &got)) return 12;
  if (GetLastError() != ERROR_MORE_DATA || RtouGetLastError() != OU_ERR_READ) return 13;
  // Of the 600 bytes, the first 256 stay in the buffer and the other 344 are discarded.
  if (got != sizeof(buffer) || std::string(buffer, got) != std::string(256, 'b')) return 14;
  if (Exchange(pipe, "after", "re:after")) return 15;  // the next message starts clean
  // A reply that fills the buffer exactly is not too long, so 256 bytes into 256 succeed.
  if (!CouSendData(pipe, "big:256", 7) || !CouRecvData(pipe, buffer, sizeof(buffer), &got) || got != 256) return 16;
  CloseHandle(pipe);
  return 0;
}

class PipeTransport : public outest::PipeListenerTest {};

// One exchange, then nothing: the server's end must go within the bound.
TESTKIT_CHILD(idle_after_one) {
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  if (pipe == INVALID_HANDLE_VALUE) return 10;
  if (int step = Exchange(pipe, "hello", "re:hello")) return 20 + step;
  // Peeking never blocks and fails once the server's end is gone. The sleep sits in the loop
  // header so that it also runs after the continue, giving up to 600 polls, 50 ms apart.
  for (int poll = 0; poll < 600; ++poll, Sleep(50)) {
    DWORD available = 0;
    if (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) continue;
    DWORD error = GetLastError();
    CloseHandle(pipe);
    return error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED ? 0 : 11;
  }
  return 12;
}

// 63 clients, four processes each within its share, take every worker; the 64th finds none free.
TEST_F(PipeTransport, CountsAboveSixtyThreeBecomeSixtyThree) {
  Start(4920, 100, 100);
  EXPECT_EQ(listener_->instanceCount, 63u);
  EXPECT_EQ(listener_->workerCount, 63u);
  std::vector<testkit::ChildProcess> holders;
  // The holders take 16, 16, 16 and 15 connections. Each one is awaited before the next starts, so
  // all 63 are in place when the extra client tries.
  for (int i = 0, left = 63; left > 0; ++i, left -= 16) {
    std::string event = "Global\\OuTest.Held." + std::to_string(i);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, std::u16string(event.begin(), event.end()).c_str());
    holders.push_back(testkit::start_child("hold_connections", {std::to_string(std::min(left, 16)), event}));
    EXPECT_EQ(WaitForSingleObject(held, 60000), WAIT_OBJECT_0) << i;
    CloseHandle(held);
  }
  HANDLE extra = CreateFileW(kPipePath, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(extra, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PIPE_BUSY));
  // Opens the event the holders already created under this name; the one signal lets all four go.
  HANDLE leave = CreateEventW(nullptr, TRUE, FALSE, u"Global\\OuTest.Leave");
  SetEvent(leave);
  for (auto& holder : holders) EXPECT_EQ(holder.wait(), 0);
  CloseHandle(leave);
  EXPECT_TRUE(Stop());
}

TEST_F(PipeTransport, OneClientProcessHoldsOnlyItsShareOfTheWorkers) {
  // With 63 workers the pool is not exhausted, so the refusal can only come from the share per
  // process.
  Start(4920, 8, 63);
  EXPECT_EQ(testkit::run_child("over_share"), 0);
  EXPECT_EQ(served_.count(), OU_PIPE_CONNECTIONS_PER_PEER);  // the extra request never reached the callback
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);  // another process is served
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  EXPECT_EQ(Exchange(pipe, "other", "re:other"), 0);
  CloseHandle(pipe);
}

// A client that sends nothing more loses its connection at the idle deadline (the clock runs fast).
TEST_F(PipeTransport, AnIdleConnectionEndsAtTheDeadline) {
  winplat::SetTimeScale(100);
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("idle_after_one"), 0);
  winplat::SetTimeScale(1);
  EXPECT_EQ(served_.count(), 1u);
  EXPECT_TRUE(Stop());
}

TEST_F(PipeTransport, InstancesNeverOutnumberWorkers) {
  // The instance count is lowered to the worker count: 5 instances with 3 workers become 3.
  Start(4920, 5, 3);
  EXPECT_EQ(listener_->instanceCount, 3u);
  EXPECT_EQ(listener_->workerCount, 3u);
}

TEST_F(PipeTransport, NinthClientWaitsForAFreeWorker) {
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("ninth_waits"), 0);
  EXPECT_EQ(served_.count(), 9u);
  EXPECT_TRUE(Stop());
}

TEST_F(PipeTransport, RequestOfTheBufferSizePassesOneMoreEndsTheConnection) {
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("sized_request", {"4920", "ok"}), 0);
  // One byte over the buffer size ends the connection, and the request is not passed on in part.
  EXPECT_EQ(testkit::run_child("sized_request", {"4921", "ends"}), 0);
  ASSERT_EQ(served_.count(), 1u);  // the oversized request never reached the callback
  EXPECT_EQ(served_.requests[0].size(), 4920u);
  EXPECT_EQ(served_.rooms[0], 4920u);
}

TEST_F(PipeTransport, TwoRequestsOnOneConnectionAreAnsweredInOrder) {
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("two_in_a_row"), 0);
  ASSERT_EQ(served_.count(), 2u);
  EXPECT_EQ(served_.requests[0], "first");
  EXPECT_EQ(served_.requests[1], "second");
}

TEST_F(PipeTransport, CallbackSeesThePipeClientsProcess) {
  Start(4920, 2, 8);
  testkit::ChildProcess child = testkit::start_child("exchange", {"one", "two"});
  int pid = child.pid;
  EXPECT_EQ(child.wait(), 0);
  ASSERT_EQ(served_.count(), 2u);
  for (const OU_PIPE_CLINENT_INFO& c : served_.clients) {
    EXPECT_EQ(c.socketFlag, 0u);
    EXPECT_EQ(c.addressLength, 0u);
    OU_PIPE_PEER peer;
    // The address field is raw bytes, and for a pipe client it holds an OU_PIPE_PEER. It is copied
    // out so that the bytes are read as a properly aligned structure.
    CopyMemory(&peer, c.address, sizeof(peer));
    EXPECT_EQ(peer.family, 0);
    EXPECT_EQ(peer.kind, OU_PIPE_PEER_KIND);
    EXPECT_EQ(peer.processId, static_cast<DWORD>(pid));
  }
}

TEST_F(PipeTransport, StopEventEndsWorkersWaitingInARead) {
  Start(4920, 2, 8);
  testkit::ChildProcess child = testkit::start_child("waits_in_read");
  // The request must have reached the callback first; otherwise the stop could come before any
  // worker was serving the client.
  WaitForCalls(1);
  EXPECT_TRUE(Stop());
  EXPECT_TRUE(CouPipeListenerDestroy(listener_, 10000));
  // Keeps TearDown from destroying the listener again.
  listener_ = nullptr;
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(PipeTransport, DestroyLeavesEverythingWhileAWorkerIsStillBusy) {
  Start(4920, 2, 8);
  testkit::ChildProcess child = testkit::start_child("either_way", {"hold"});
  WaitForCalls(1);
  EXPECT_TRUE(Stop());
  CouSetLastError(0);
  // With no time to wait and the callback still held, Destroy gives up and frees nothing. The
  // listener therefore stays valid for the second call, which succeeds once the callback has been
  // released.
  EXPECT_FALSE(CouPipeListenerDestroy(listener_, 0));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_IO);
  SetEvent(served_.release);  // the callback answers; the worker ends on the stop event
  EXPECT_TRUE(CouPipeListenerDestroy(listener_, 10000));
  listener_ = nullptr;
  EXPECT_EQ(child.wait(), 0);
}

TEST_F(PipeTransport, RefusingOrOverlongCallbackEndsTheConnection) {
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("refused", {"refuse"}), 0);
  EXPECT_EQ(testkit::run_child("refused", {"overlong"}), 0);
  EXPECT_EQ(served_.count(), 2u);
  // Two ended connections must not cost the listener its workers: a new client is still answered.
  EXPECT_EQ(testkit::run_child("exchange", {"still serving"}), 0);
}

TEST_F(PipeTransport, ReplyLongerThanTheClientBufferIsReportedAndDrained) {
  Start(4920, 2, 8);
  EXPECT_EQ(testkit::run_child("reply_too_long"), 0);
}

class PipeClient : public outest::PipeListenerTest {};

TEST_F(PipeClient, MachineNamesOfThisComputerOpenTheLocalPipe) {
  Start(4920, 2, 8);
  WCHAR own[64] = {};
  DWORD size = 64;
  ASSERT_TRUE(GetComputerNameW(own, &size));
  // A null name, an empty one, a dot and the computer's own name all mean the local machine.
  for (LPCWSTR machine : {static_cast<LPCWSTR>(nullptr), u"", u".", static_cast<LPCWSTR>(own)}) {
    HANDLE pipe = CouConnectToServer(machine, kPipeName);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    DWORD mode = 0;
    ASSERT_TRUE(GetNamedPipeHandleStateW(pipe, &mode, nullptr, nullptr, nullptr, nullptr, 0));
    // A client handle starts in byte mode, so this shows that CouConnectToServer switched it.
    // Message boundaries in CouRecvData depend on that mode.
    EXPECT_EQ(mode & PIPE_READMODE_MESSAGE, PIPE_READMODE_MESSAGE);
    CloseHandle(pipe);
  }
}

TEST_F(PipeClient, UnknownPipeOrOtherMachineFailsWithConnect) {
  Start(4920, 2, 8);
  struct Case {
    LPCWSTR machine, pipe;
  } cases[] = {{nullptr, u"NoSuchPipe"}, {u"OTHER-PC", kPipeName}, {nullptr, nullptr}};
  for (const Case& c : cases) {
    CouSetLastError(0);
    EXPECT_EQ(CouConnectToServer(c.machine, c.pipe), INVALID_HANDLE_VALUE);
    EXPECT_EQ(RtouGetLastError(), OU_ERR_CONNECT);
  }
  std::u16string longName(260, u'p');
  EXPECT_EQ(CouConnectToServer(nullptr, longName.c_str()), INVALID_HANDLE_VALUE);
}

TEST_F(PipeClient, SendAndReceiveOnABrokenPipeFail) {
  Start(4920, 2, 8);
  HANDLE pipe = CouConnectToServer(nullptr, kPipeName);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(CouSendData(pipe, "refuse", 6));
  char buffer[16];
  // Starts at a nonzero value to show that a failed receive resets the length.
  DWORD got = 5;
  EXPECT_FALSE(CouRecvData(pipe, buffer, sizeof(buffer), &got));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(RtouGetLastError(), OU_ERR_READ);
  // The server's end is already gone after the failed read, so the write fails too, with its own
  // error code.
  EXPECT_FALSE(CouSendData(pipe, "x", 1));
  EXPECT_EQ(RtouGetLastError(), OU_ERR_WRITE);
  CloseHandle(pipe);
}

TEST_F(PipeClient, DestroyOfNoListenerSucceeds) { EXPECT_TRUE(CouPipeListenerDestroy(nullptr, 0)); }

}  // namespace
