#include "tcp_server.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <winplat/net_control.h>

#include <algorithm>
#include <thread>

namespace sim::program {
namespace {

bool SendAll(SOCKET s, const std::vector<uint8_t>& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    int n = send(s, reinterpret_cast<const char*>(bytes.data() + sent), static_cast<int>(bytes.size() - sent), 0);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

// Job data: fed to the printer as it can take it; the answers go back after each piece.
bool ServeRaw(PrinterService& service, int id, SOCKET s, std::vector<uint8_t> pending) {
  char buffer[16384];
  for (;;) {
    size_t done = 0;
    while (done < pending.size()) {
      size_t taken = service.Data(id, std::span(pending).subspan(done));
      done += taken;
      if (!SendAll(s, service.TakeAnswers(id, kMaxPayload))) return false;
      // Held elsewhere, or the buffer is full: it prints out meanwhile. What a client sent before it
      // closed its end is still printed, as the printer would once its cover is closed.
      if (taken == 0) Sleep(10);
    }
    int n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) return true;
    pending.assign(buffer, buffer + n);
  }
}

void ServeControl(PrinterService& service, int id, SOCKET s, std::vector<uint8_t> pending) {
  FrameReader reader;
  reader.Push(pending);
  char buffer[16384];
  for (;;) {
    Frame request;
    FrameReader::Result r;
    while ((r = reader.Next(&request)) == FrameReader::Result::kFrame)
      if (!SendAll(s, service.Handle(id, request))) return;
    if (r == FrameReader::Result::kBad) {
      SendAll(s, EncodeFrame(frame::kError, "malformed frame: the channel is closed"));
      return;
    }
    int n = recv(s, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    reader.Push(std::span(reinterpret_cast<const uint8_t*>(buffer), static_cast<size_t>(n)));
  }
}

void ServeConnection(PrinterService& service, SOCKET s) {
  int id = service.Connect();
  // The first bytes tell a control connection from job data, which never starts with the magic's letter.
  std::vector<uint8_t> first;
  char c = 0;
  while (first.size() < kControlMagic.size()) {
    if (recv(s, &c, 1, 0) != 1) break;
    first.push_back(static_cast<uint8_t>(c));
    if (c != kControlMagic[first.size() - 1]) break;
  }
  bool control = first.size() == kControlMagic.size() &&
                 std::equal(first.begin(), first.end(), kControlMagic.begin());
  if (control) {
    service.MarkControl(id);
    ServeControl(service, id, s, {});
  }
  else if (!first.empty())
    ServeRaw(service, id, s, std::move(first));
  service.Disconnect(id);
  closesocket(s);
}

}  // namespace

int ServeTcp(PrinterService& service, const std::string& address, int port, std::string* error) {
  WSADATA data;
  if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    *error = "the network cannot be started";
    return 0;
  }
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(static_cast<u_short>(port));
  if (inet_pton(AF_INET, address.c_str(), &at.sin_addr) != 1) {
    *error = "not an IPv4 address: " + address;
    return 0;
  }
  if (address != "127.0.0.1" && address != "0.0.0.0" && !winplat::AddNetworkAddress(address)) {
    *error = "cannot answer at " + address;
    return 0;
  }
  SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  int length = sizeof at;
  if (listener == INVALID_SOCKET || bind(listener, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      listen(listener, 8) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&at), &length) != 0) {
    *error = "cannot listen at " + address + ":" + std::to_string(port) + " (error " +
             std::to_string(WSAGetLastError()) + ")";
    if (listener != INVALID_SOCKET) closesocket(listener);
    return 0;
  }
  std::thread([&service, listener] {
    for (;;) {
      SOCKET s = accept(listener, nullptr, nullptr);
      if (s == INVALID_SOCKET) return;
      std::thread(ServeConnection, std::ref(service), s).detach();
    }
  }).detach();
  return ntohs(at.sin_port);
}

}  // namespace sim::program
