// An established session's request and reply through the broker, over the broker pipe and over TCP,
// beside a plain Unix-socket round trip of the same bytes and the platform pipe's own round trip. The broker runs as its own process (console
// mode) on a temporary machine; the server it relays to listens in this process.
#include <benchmark/benchmark.h>
#include <windows.h>
#include <winplat/control.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "optionui/runtime/ou_pipe.h"
#include "optionui/runtime/ou_server.h"
#include "optionui/runtime/ou_session.h"
#include "raw_socket_echo.h"
#include "testkit/processes.h"

namespace {

constexpr WCHAR kServer[] = u"bench.echo";
constexpr size_t kPayload = 64;
constexpr DWORD kWaitMs = 60000;

void WINAPI Echo(POU_SERVER_INFO server, POU_MESSAGE_INFO m, LPVOID, LPBYTE payload, DWORD length) {
  RtouResponseMessage(server, m, payload, length);
  RtouCloseMessage(server, m);
}

// The machine, the broker process and the echo server, for the whole run.
struct World {
  std::string root;
  testkit::Process broker;
  POU_SERVER_INFO server = nullptr;

  bool Start() {
    root = (std::filesystem::temp_directory_path() / "orbell-bench-relay-XXXXXX").string();
    if (!mkdtemp(root.data())) return false;
    winplat::UseMachine(root);
    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0 || !CouInitLibrary()) return false;
    std::u16string program = testkit::install_program(BROKER_PROGRAM, u"C:\\Program Files\\Orbell");
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleReady");
    broker = testkit::start_process(u"\"" + program + u"\" -console");
    bool listening = broker && WaitForSingleObject(ready, kWaitMs) == WAIT_OBJECT_0;
    CloseHandle(ready);
    if (!listening) return false;
    server = RtouInitServerW(kServer);
    return server && RtouSetMessageCallback(server, Echo, nullptr);
  }

  void Stop() {
    if (server) RtouCloseServer(server);
    HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, u"Global\\ZpsOuServiceConsoleStop");
    SetEvent(stop);
    if (broker) broker.finish(kWaitMs);
    CloseHandle(stop);
    WSACleanup();
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

void Relayed(benchmark::State& state, const WCHAR* machine) {
  POU_SESSION_INFO session = RtouOpenSessionByAddrW(kServer, 1, machine, nullptr);
  if (!session) {
    state.SkipWithError("no session");
    return;
  }
  std::vector<BYTE> request(kPayload, 0x5A), reply(kPayload);
  for (auto _ : state) {
    DWORD length = 0;
    if (!RtouSendMessage(session, request.data(), kPayload, reply.data(), kPayload, &length) || length != kPayload) {
      state.SkipWithError("exchange failed");
      break;
    }
  }
  RtouCloseSession(session);
}

void BM_RelayedOverThePipe(benchmark::State& state) { Relayed(state, nullptr); }
void BM_RelayedOverTcp(benchmark::State& state) { Relayed(state, u"127.0.0.1"); }

// The same bytes a session moves on its connection: the request header and payload out, the reply
// header and payload back.
void BM_RawUnixSocketRoundTrip(benchmark::State& state) {
  RawSocketEcho echo(sizeof(OU_MSG_HEADER) + kPayload, sizeof(OU_SERVER_REGISTER_RESPONSE) + kPayload);
  for (auto _ : state) {
    if (!echo.RoundTrip()) {
      state.SkipWithError("round trip failed");
      break;
    }
  }
}

// The platform's own pipe between two threads of this process, no broker: what the transport under
// the relay costs by itself.
int WINAPI PipeEcho(POU_PIPE_CLINENT_INFO, LPBYTE request, DWORD length, LPBYTE reply, DWORD room, LPDWORD replyLength,
                    LPVOID, HANDLE) {
  DWORD n = sizeof(OU_SERVER_REGISTER_RESPONSE) + kPayload;
  if (n > room || length == 0) return 0;
  std::memset(reply, 0xA5, n);
  *replyLength = n;
  return 1;
}

DWORD WINAPI ServePipe(LPVOID listener) {
  return CouPipeListenerWaitProc(static_cast<POU_PIPE_LISTENER_INFO>(listener));
}

void BM_PlatformPipeRoundTrip(benchmark::State& state) {
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  POU_PIPE_LISTENER_INFO listener =
      CouPipeListenerInit(u"\\\\.\\pipe\\bench.pipe", 4920, 2, 8, 10000, stop, PipeEcho, nullptr);
  HANDLE loop = listener ? CreateThread(nullptr, 0, ServePipe, listener, 0, nullptr) : nullptr;
  HANDLE pipe = loop ? CouConnectToServer(nullptr, u"bench.pipe") : INVALID_HANDLE_VALUE;
  std::vector<BYTE> request(sizeof(OU_MSG_HEADER) + kPayload, 0x5A), reply(4920);
  for (auto _ : state) {
    DWORD got = 0;
    if (pipe == INVALID_HANDLE_VALUE || !CouSendData(pipe, request.data(), static_cast<DWORD>(request.size())) ||
        !CouRecvData(pipe, reply.data(), static_cast<DWORD>(reply.size()), &got)) {
      state.SkipWithError("pipe exchange failed");
      break;
    }
  }
  if (pipe != INVALID_HANDLE_VALUE) CloseHandle(pipe);
  SetEvent(stop);
  if (loop) {
    WaitForSingleObject(loop, kWaitMs);
    CloseHandle(loop);
  }
  CouPipeListenerDestroy(listener, kWaitMs);
  CloseHandle(stop);
}

BENCHMARK(BM_RawUnixSocketRoundTrip)->UseRealTime();
BENCHMARK(BM_PlatformPipeRoundTrip)->UseRealTime();
BENCHMARK(BM_RelayedOverThePipe)->UseRealTime();
BENCHMARK(BM_RelayedOverTcp)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  World world;
  if (!world.Start()) {
    std::fprintf(stderr, "the broker or the echo server did not start\n");
    world.Stop();
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  world.Stop();
  return 0;
}
