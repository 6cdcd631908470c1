// A stand-in for a printer's language-monitor request server, in a child of the test program: it
// registers the session name it is given, keeps every request it receives (C:\lm\requests.bin, 2072
// bytes each) with the way it came (C:\lm\transport.txt, one "pipe" or "tcp" line each) and answers by
// its mode until "UtilityTest.Stop":
//   serve   every code done, with the data utility_fixture.h describes
//   refuse  status 0 for every code but 25, the data bytes 0x77; 25 answers {31, 5}
//   liar    runs announce 0xFFFFFFF0 bytes; result chunks claim 5000 bytes and carry 100 of 0xAB
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "broker_fixture.h"
#include "optionui/runtime/ou_server.h"
#include "utility_fixture.h"

namespace utilitytest {
namespace {

struct State {
  std::string mode;
  std::vector<BYTE> upload;
  std::vector<BYTE> result;
  size_t served = 0;
};

void Keep(const std::filesystem::path& folder, POU_SERVER_INFO server, POU_MESSAGE_INFO m, const BYTE* p, DWORD n) {
  std::ofstream(folder / "requests.bin", std::ios::binary | std::ios::app).write(reinterpret_cast<const char*>(p), n);
  WCHAR address[64] = {};
  bool tcp = RtouGetSockClientAddressW(server, m, address, 64) != FALSE;
  std::ofstream(folder / "transport.txt", std::ios::app) << (tcp ? "tcp\n" : "pipe\n");
}

DWORD U32(const BYTE* p, size_t at) {
  DWORD v = 0;
  std::memcpy(&v, p + at, 4);
  return v;
}

void Put32(std::vector<BYTE>& r, size_t at, DWORD v) { std::memcpy(r.data() + at, &v, 4); }

// The next result chunk of the serving mode.
void NextChunk(State& st, std::vector<BYTE>& r) {
  DWORD n = DWORD(std::min<size_t>(LM_CHUNK_MAX, st.result.size() - st.served));
  Put32(r, 4, n);
  Put32(r, 8, DWORD(st.result.size() - st.served - n));
  std::memcpy(r.data() + 12, st.result.data() + st.served, n);
  st.served += n;
}

// The reply to one request in the serving mode.
std::vector<BYTE> Serve(State& st, const BYTE* q, DWORD length) {
  std::vector<BYTE> r(sizeof(LM_REPLY), 0);
  Put32(r, 0, 1);
  switch (U32(q, 0)) {
    case LMREQ_GET_STATUS:
      for (int i = 0; i < 8; ++i) r[4 + i] = BYTE(0x11 + i);
      break;
    case LMREQ_CHECK_CONNECT:
      Put32(r, 4, 2);
      break;
    case LMREQ_GET_TAPE_WIDTH:
      for (int i = 0; i < 12; ++i) r[4 + i] = BYTE(0x21 + i);
      break;
    case LMREQ_GET_TAPE_WIDTH2:
    case LMREQ_GET_TAPE_WIDTH_API:
    case LMREQ_GET_TAPE_WIDTH3:
      for (size_t i = 0; i < 1032; ++i) r[4 + i] = TapeByte(i);
      break;
    case LMREQ_SOFT_PUT_DATA:
      if (U32(q, 4) == 1) st.upload.clear();
      st.upload.insert(st.upload.end(), q + 12, q + 12 + std::min<DWORD>(U32(q, 8), length - 12));
      break;
    case LMREQ_SOFT_RUN:
    case LMREQ_SOFT_RUN2:
      st.result.assign(kResultHead, kResultHead + 32);
      if (st.upload.size() > 32) st.result.insert(st.result.end(), st.upload.begin() + 32, st.upload.end());
      st.served = 0;
      Put32(r, 4, DWORD(st.result.size()));
      break;
    case LMREQ_SOFT_GET_RESULT:
      NextChunk(st, r);
      break;
    case LMREQ_SOFT_GET_ERROR:
      Put32(r, 4, 31);
      Put32(r, 8, 5);
      break;
    default:
      break;
  }
  return r;
}

std::vector<BYTE> Refuse(const BYTE* q) {
  std::vector<BYTE> r(sizeof(LM_REPLY), 0x77);
  Put32(r, 0, 0);
  if (U32(q, 0) == LMREQ_SOFT_GET_ERROR) {
    std::memset(r.data() + 4, 0, 32);
    Put32(r, 0, 1);
    Put32(r, 4, 31);
    Put32(r, 8, 5);
  }
  return r;
}

std::vector<BYTE> Lie(const BYTE* q) {
  std::vector<BYTE> r(sizeof(LM_REPLY), 0);
  Put32(r, 0, 1);
  DWORD code = U32(q, 0);
  if (code == LMREQ_SOFT_RUN || code == LMREQ_SOFT_RUN2) Put32(r, 4, 0xFFFFFFF0u);
  if (code == LMREQ_SOFT_GET_RESULT) {
    Put32(r, 4, 5000);
    Put32(r, 8, 0xFFFFFFF0u);
    r.resize(12 + kLiarChunk);
    std::memset(r.data() + 12, 0xAB, kLiarChunk);
  }
  return r;
}

State* g_state = nullptr;
std::filesystem::path g_folder;

void WINAPI OnMessage(POU_SERVER_INFO server, POU_MESSAGE_INFO m, LPVOID, LPBYTE payload, DWORD length) {
  Keep(g_folder, server, m, payload, length);
  std::vector<BYTE> reply;
  if (length < 12)
    reply.assign(4, 0);
  else if (g_state->mode == "refuse")
    reply = Refuse(payload);
  else if (g_state->mode == "liar")
    reply = Lie(payload);
  else
    reply = Serve(*g_state, payload, length);
  RtouResponseMessage(server, m, reply.data(), DWORD(reply.size()));
  RtouCloseMessage(server, m);
}

}  // namespace

TESTKIT_CHILD(stand_in_monitor) {
  if (args.size() < 3 || !CouInitLibrary()) return 10;
  State st{args[1], {}, {}, 0};
  g_state = &st;
  g_folder = args[2];
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, kStopEvent);
  POU_SERVER_INFO server = RtouInitServerW(brokertest::Wide(args[0]).c_str());
  if (!server || !RtouSetMessageCallback(server, OnMessage, nullptr)) return 11;
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, kReadyEvent);
  SetEvent(ready);
  WaitForSingleObject(stop, brokertest::kProcessWaitMs);
  BOOL closed = RtouCloseServer(server);
  CloseHandle(ready);
  CloseHandle(stop);
  return closed ? 0 : 12;
}

}  // namespace utilitytest
